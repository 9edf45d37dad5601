/*
 * Exercises the writing of a project package to disk: the text it gives and what it leaves in the
 * target's folder. The text is judged against a second route, the bundle that the export command
 * returns, parsed and laid out again here with two-space indents. The first tests settle numbers
 * and Base64 on their own, so that a difference in the large comparison points elsewhere. The
 * later ones end a write early, by an error or in a child process, and list the folder afterwards;
 * the last drives the file replacement directly, without a project.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/package/atomic_file_replacement.hpp"
#include "app/json/indented_json_file_writer.hpp"
#include "app/owned_files/program_leftovers.hpp"
#include "app/package/project_package_writer.hpp"
#include "../command_test_support.hpp"
#include "../testing/pause_point_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

// The layout the interface's JSON.stringify(value, null, 2) gives, built from a parsed value.
void indent_like_the_page(const nlohmann::ordered_json& value, const std::string& indent, std::string& out) {
    const std::string inner = indent + "  ";
    if (value.is_array() || value.is_object()) {
        if (value.empty()) {
            out += value.is_array() ? "[]" : "{}";
            return;
        }
        out += value.is_array() ? "[\n" : "{\n";
        bool first = true;
        // items() hands out keys for arrays too, there the index as text, so the key is written
        // just for objects. Dumping the key as a JSON value escapes quotes and control characters
        // in it.
        for (const auto& [key, member] : value.items()) {
            out += first ? inner : ",\n" + inner;
            first = false;
            if (value.is_object()) out += nlohmann::ordered_json(key).dump() + ": ";
            indent_like_the_page(member, inner, out);
        }
        out += "\n" + indent + (value.is_array() ? "]" : "}");
        return;
    }
    // nlohmann's own dump keeps a fraction on whole doubles, 100.0 where the script engine writes
    // 100, so floating-point values take the function that the next test pins down.
    out += value.is_number_float() ? script_number_text(value.get<double>()) : value.dump();
}

// The pairs stand where the notation changes: 1e20 is still written out in full and 1e21 takes an
// exponent, 1e-6 is a plain fraction and 1e-7 is not. Minus zero loses its sign, and NaN and
// infinity become null, as JSON has no number for them.
TEST(ScriptNumberText, WritesNumbersAsTheScriptEngineDoes) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {-0.0, "0"},          {100.0, "100"},       {0.7, "0.7"},
        {-2.5, "-2.5"},      {1e21, "1e+21"},      {1.5e21, "1.5e+21"},  {1e20, "100000000000000000000"},
        {1e-6, "0.000001"},  {1e-7, "1e-7"},       {1.25e-7, "1.25e-7"}, {123456.789, "123456.789"},
        {0.1 + 0.2, "0.30000000000000004"},       {NAN, "null"},        {INFINITY, "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(script_number_text(value), text) << value;
}

// Base64 turns three bytes into four characters, so bytes left over from one call must wait for
// the next. At cut 4 the pieces hold 4, 1 and 3 bytes: the fourth byte starts a group that the
// other two calls complete, and the padding may come just once, at the end.
TEST(IndentedJsonFileWriter, EncodesBase64InAnyPiecesAsOneText) {
    const std::string bytes = "abcdefgh";  // 8 bytes: padding "=" at the end
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        char name[] = "/tmp/quillory-writer-XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        {
            IndentedJsonFileWriter w(fd);
            w.begin_base64();
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            w.base64_bytes({data, cut});
            // One byte, or none when the cut is at the end: at cut 8 an empty span is passed,
            // which must add nothing.
            w.base64_bytes({data + cut, 1 < bytes.size() - cut ? 1 : bytes.size() - cut});
            if (cut + 1 < bytes.size()) w.base64_bytes({data + cut + 1, bytes.size() - cut - 1});
            w.end_base64();
            w.flush();
            EXPECT_EQ(w.error(), 0);
        }
        ::close(fd);
        EXPECT_EQ(read_all(name), "\"YWJjZGVmZ2g=\"") << "cut at " << cut;
        ::unlink(name);
    }
}

class ProjectPackageWriterTest : public CommandTest {
protected:
    // The compact text of export_project_bundle, as the page received it.
    std::string ok_text(std::int64_t project) {
        const DispatchResult result = invoke("export_project_bundle", {{"projectId", project}, {"includeLabels", true},
                                                                       {"includeTags", true}, {"includeNotes", true}});
        EXPECT_EQ(result.status, DispatchStatus::Ok) << result.text;
        return result.text;
    }
};

TEST_F(ProjectPackageWriterTest, WritesTheCompactPackageIndentedAsThePageWould) {
    const Json project = ok("create_project", {{"payload", {{"name", "Case \"A\"\n\t\u00e9"}, {"description", nullptr}}}});
    const std::int64_t id = project["id"].get<std::int64_t>();
    ok("update_project_viewport", {{"payload", {{"id", id}, {"zoom", 1.25}, {"panX", 100.0}, {"panY", -3e-7}, {"gridVisible", false}}}});
    // 3 MiB is a multiple of three, so the seven bytes more leave a single byte for the last
    // Base64 group, which then ends in two padding characters.
    std::string large(3 * 1024 * 1024 + 7, '\0');
    // i * 7 alone would repeat after 256 bytes; adding i / 1000 shifts the pattern by one each
    // thousand bytes, so that blocks written twice or in the wrong order are unlikely to look
    // alike.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 1000);
    fs::create_directories(files() / "folder");
    const Json nodes = add_nodes(id, {write_file("empty.txt", ""), write_file("one.bin", "x"), write_file("two.bin", "xy"),
                                      write_file("large.bin", large), (files() / "folder").string(),
                                      write_file("gone.txt", "gone")});
    fs::remove(files() / "gone.txt");
    ok("update_node_notes_tags", {{"id", nodes[0]["id"]}, {"notes", "line\nnext \u0001"}, {"tags", "a,b"}});
    ok("create_relationship", {{"projectId", id}, {"sourceId", nodes[0]["id"]}, {"targetId", nodes[1]["id"]},
                               {"type", "cites"}, {"bidirectional", true}, {"controlX", 0.5}, {"controlY", 12},
                               {"startDx", 0}, {"startDy", 0}, {"endDx", 0}, {"endDy", 0}});

    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const fs::path target = files() / "out.quillory";
    const auto written = write_project_package(id, {}, target, [&](std::size_t done, std::size_t total) {
        progress.emplace_back(done, total);
    });
    ASSERT_TRUE(written) << written.error();

    // ordered_json keeps members in the order they were read. A plain json object would sort them
    // by key, and the layout could not be compared as text.
    auto expected = nlohmann::ordered_json::parse(ok_text(id));
    const std::string text = read_all(target);
    // The two exports are made at different moments, so the time is taken from the written file;
    // assigning to an existing key leaves its place in the order.
    expected["exportedAt"] = nlohmann::ordered_json::parse(text)["exportedAt"];
    std::string page_text;
    indent_like_the_page(expected, "", page_text);
    // The first differing position is sought so that a failure prints a short window around it and
    // not megabytes. If one text is merely the start of the other, mismatch stops at the shorter
    // end, which is why the sizes are compared as well.
    const auto [mine, theirs] = std::ranges::mismatch(text, page_text);
    const auto at = static_cast<std::size_t>(mine - text.begin());
    EXPECT_EQ(text.size(), page_text.size());
    EXPECT_EQ(at, text.size()) << "first difference: " << text.substr(at > 60 ? at - 60 : 0, 120) << "\n---\n"
                               << page_text.substr(at > 60 ? at - 60 : 0, 120);
    // The bytes of the files and one for each of the six entries; the large file moves it block by block.
    ASSERT_GT(progress.size(), 6u);
    // The small files add 0 + 1 + 2 bytes, the folder and the lost file none: 3,145,735 + 3 + 6 =
    // 3,145,744 for both numbers of the last report.
    const std::size_t whole = large.size() + 3 + 6;
    EXPECT_EQ(progress.back(), std::make_pair(whole, whole));
    EXPECT_TRUE(std::ranges::is_sorted(progress));
    EXPECT_LT(progress[progress.size() - 2].first, whole) << "the whole is reached only once the file is in place";

    // Nothing but the package is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(files())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::ranges::count_if(names, [](const std::string& name) { return name.starts_with("."); }), 0);
}

TEST_F(ProjectPackageWriterTest, CardsWhoseFilesAreGoneOrUnreadableAreMarkedAndCounted) {
    const std::int64_t id = create_project();
    fs::create_directories(files() / "folder");
    // A pipe is never read into a package, whoever runs the export.
    ASSERT_EQ(::mkfifo((files() / "pipe.txt").c_str(), 0644), 0);
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here: a
    // writer that tried would hang this test rather than fail it.
    const Json nodes = add_nodes(id, {write_file("kept.txt", "kept"), write_file("empty.txt", ""),
                                      (files() / "folder").string(), write_file("vanished.txt", "gone"),
                                      (files() / "pipe.txt").string()});
    // The list of unreadable names gives the card's display name, "Lost draft", while the entry in
    // the package keeps the file name vanished.txt, by which it is looked up below.
    ok("rename_node", {{"id", nodes[3]["id"]}, {"displayName", "Lost draft"}});
    fs::remove(files() / "vanished.txt");

    const fs::path target = files() / "out.quillory";
    const auto written = write_project_package(id, {}, target, {});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->unreadable_files, 2u);
    std::vector<std::string> names = written->first_unreadable_names;
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Lost draft", "pipe.txt"}));

    const Json package = Json::parse(read_all(target));
    std::map<std::string, Json> entries;
    for (const Json& entry : package["files"]) entries[entry["fileName"].get<std::string>()] = entry;
    struct Case { const char* name; bool missing; Json content; };
    // An empty string and null say different things: empty.txt was read and holds nothing, a
    // folder has no content yet is not missing, and a file that could not be read has null with
    // missing set.
    for (const Case& c : {Case{"kept.txt", false, "a2VwdA=="}, Case{"empty.txt", false, ""}, Case{"folder", false, nullptr},
                          Case{"vanished.txt", true, nullptr}, Case{"pipe.txt", true, nullptr}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(entries.count(c.name), 1u);
        EXPECT_EQ(entries[c.name]["missing"], c.missing);
        EXPECT_EQ(entries[c.name]["contentBase64"], c.content);
    }

    // However many are lost, all are counted and the first few named.
    std::vector<std::string> lost;
    for (int i = 0; i < 12; ++i) lost.push_back(write_file("lost-" + std::to_string(i) + ".txt", "x"));
    add_nodes(id, lost);
    for (const std::string& path : lost) fs::remove(path);
    const auto many = write_project_package(id, {}, target, {});
    ASSERT_TRUE(many) << many.error();
    EXPECT_EQ(many->unreadable_files, 14u);
    EXPECT_EQ(many->first_unreadable_names.size(), kNamedUnreadableFiles);
}

TEST_F(ProjectPackageWriterTest, AFailedWriteLeavesNoFileAndKeepsAnExistingOne) {
    const Json project = ok("create_project", {{"payload", {{"name", "Case"}, {"description", nullptr}}}});
    const std::int64_t id = project["id"].get<std::int64_t>();
    add_nodes(id, {write_file("a.txt", "a")});

    // The folder of the target is a file: nothing can be made there.
    const fs::path blocked = fs::path(write_file("not-a-folder", "x")) / "out.quillory";
    // A path below a regular file can't be created even by root, so the failure doesn't depend on
    // the rights of the user who runs the test.
    EXPECT_FALSE(write_project_package(id, {}, blocked, {}));
    EXPECT_FALSE(fs::exists(blocked));

    // A missing project leaves an existing package as it was, and no temporary file.
    const fs::path existing = write_file("existing.quillory", "old");
    EXPECT_EQ(write_project_package(id + 100, {}, existing, {}).error(), "Project not found");
    EXPECT_EQ(read_all(existing), "old");
    ASSERT_TRUE(write_project_package(id, {}, existing, {}));
    EXPECT_EQ(Json::parse(read_all(existing))["files"].size(), 1u);
    for (const auto& entry : fs::directory_iterator(files())) EXPECT_FALSE(entry.path().filename().string().starts_with("."));
}

TEST_F(ProjectPackageWriterTest, AnExportKilledPartWayLeavesNoFileBesideTheTarget) {
    const std::int64_t id = create_project();
    add_nodes(id, {write_file("a.bin", std::string(2 * 1024 * 1024, 'a')), write_file("b.bin", std::string(2 * 1024 * 1024, 'b'))});
    const fs::path folder = files() / "out";
    fs::create_directories(folder);
    const fs::path target = folder / "p.quillory";
    std::ofstream(target) << "old";

    // Killed once the first file was written into it: the package was being written.
    ASSERT_TRUE(killed_at_step("package-export-file", 2, [&] { (void)write_project_package(id, {}, target, {}); }));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"p.quillory"}) << "the unfinished file had no name";
    EXPECT_EQ(read_all(target), "old");

    // Where the file system has no unnamed files, a killed export leaves its working folder; the next
    // export into the folder removes it, and nothing of a user's (even of the very same form, without
    // the program's mark) or of an export still running.
    const int named_code = run_in_child([&] {
        // Asking for a named file forces the working folder even where unnamed files exist. The
        // child leaves by _exit, which runs no destructors, so the object can't clean up after
        // itself, just as in a kill. Code 1 tells the parent that the set-up itself failed.
        AtomicFileReplacement unfinished(target, AtomicFileReplacement::Naming::named);
        if (!unfinished.named() || ::write(unfinished.fd(), "{", 1) != 1) ::_exit(1);
        ::_exit(kStoppedPartWay);
    });
    ASSERT_EQ(named_code, kStoppedPartWay);
    std::vector<std::string> left = names_in(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(is_hidden_work_name(left[0], kExportWorkPrefix)) << left[0];
    EXPECT_TRUE(fs::is_regular_file(folder / left[0] / kWorkMark)) << "a working folder marked as the program's own";

    // Look-alikes that the next export has to leave: names with the same beginning and five or six
    // characters after it, a folder without the mark, and a link whose target must not be touched.
    std::ofstream(folder / ".quillory-export-notes") << "mine";
    std::ofstream(folder / ".quillory-export-Notes1") << "mine";
    std::ofstream(folder / ".p.quillory.backup") << "mine";
    fs::create_directory(folder / ".quillory-export-Dir001");
    std::ofstream(files() / "linked") << "mine";
    fs::create_symlink(files() / "linked", folder / ".quillory-export-Link01");
    std::ofstream(folder / ".quillory-export-Busy01") << "running";
    const int busy = ::open((folder / ".quillory-export-Busy01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // flock ties the lock to this open file, not to the process, so an attempt to lock it through
    // another open would fail even in the same process. The descriptor has to stay open until the
    // folder has been listed.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(write_project_package(id, {}, target, {}));
    EXPECT_EQ(Json::parse(read_all(target))["files"].size(), 2u);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{".p.quillory.backup", ".quillory-export-Busy01", ".quillory-export-Dir001",
                                                           ".quillory-export-Link01", ".quillory-export-Notes1",
                                                           ".quillory-export-notes", "p.quillory"}));
    EXPECT_EQ(read_all(folder / ".quillory-export-Notes1"), "mine");
    EXPECT_EQ(read_all(files() / "linked"), "mine");
    ::close(busy);
}

TEST(AtomicFileReplacement, TakesTheTargetsPlaceWholeWithTheUsualPermissions) {
    // Set here because the mode checked below depends on it: 0666 less 022 is 0644.
    const mode_t mask = ::umask(022);
    char pattern[] = "/tmp/quillory-replace-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    for (const auto naming : {AtomicFileReplacement::Naming::unnamed_where_possible, AtomicFileReplacement::Naming::named}) {
        for (const bool existing : {false, true}) {
            const fs::path target = folder / "p.quillory";
            fs::remove(target);
            if (existing) std::ofstream(target) << "old";
            {
                AtomicFileReplacement file(target, naming);
                ASSERT_EQ(file.error(), 0);
                // For the first naming named() must be false, so the test needs a /tmp whose file
                // system has unnamed files.
                EXPECT_EQ(file.named(), naming == AtomicFileReplacement::Naming::named);
                ASSERT_EQ(::write(file.fd(), "new", 3), 3);
                EXPECT_EQ(read_all(target), existing ? "old" : "") << "the target is untouched until the end";
                ASSERT_EQ(file.replace_target(), 0);
            }
            // Read after the object is gone: its destructor, which clears up an abandoned file,
            // must leave a finished one alone.
            EXPECT_EQ(read_all(target), "new");
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
            EXPECT_EQ(names_in(folder), std::vector<std::string>{"p.quillory"});
        }
        // Not replaced: nothing stays, an existing target keeps its content.
        { AtomicFileReplacement abandoned(folder / "p.quillory", naming); }
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"p.quillory"});
        EXPECT_EQ(read_all(folder / "p.quillory"), "new");
    }
    ::umask(mask);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quillory::app::testing
