/*
 * Takes packages through the two steps of an import, check_project_package and then
 * restore_project_package; some are exported by the program's own writer, others put together here
 * as JSON. The check refuses a malformed package, and its result is what the restore works from,
 * for one restore or several. The restore writes in a hidden working folder inside the chosen
 * parent before the project folder appears under its name. The last tests disturb a restore under
 * way: they kill it, touch the package, swap the working folder for a link and race several
 * processes.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/package_import/project_package_reader.hpp"
#include "app/package/project_package_writer.hpp"
#include "app/package_import/opened_package.hpp"
#include "app/owned_files/program_leftovers.hpp"
#include "base64_test_text.hpp"
#include "../command_test_support.hpp"
#include "../testing/pause_point_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

// The modification time in whole milliseconds, with anything finer cut off: 5 s and 1999999 ns
// give 5001.
std::int64_t modified_ms(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// A null content and an empty text are different inputs: null is no text at all, "" a text of no
// bytes. The entry has no size, modifiedAt or missing, so the reader has to do without them unless
// a test adds them.
Json file_entry(Json node_id, const std::string& path, Json content, bool is_dir = false) {
    return {{"nodeId", node_id}, {"path", path}, {"fileName", fs::path(path).filename().string()},
            {"isDir", is_dir},   {"contentBase64", content}};
}

class ProjectPackageReaderTest : public CommandTest {
protected:
    // Writes to the same path on each call, so a check's result has to be used before the next
    // call replaces the package it was made from.
    fs::path package_file(const Json& files) {
        const Json package{{"version", 1},
                           {"project", {{"name", "Case"}}},
                           {"nodes", Json::array()},
                           {"relationships", Json::array()},
                           {"files", files}};
        return write_file("package.quillory", package.dump(2));
    }
    fs::path restore_folder() {
        const fs::path folder = files() / "restore";
        fs::create_directories(folder);
        return folder;
    }
};

TEST_F(ProjectPackageReaderTest, AnExportedPackageRestoresByteForByteWithItsTimes) {
    const std::int64_t project = create_project();
    // One byte over 2 MiB. The i / 977 term breaks the repeat every 256 bytes, so a block that
    // lands in the wrong place shows.
    std::string large(2 * 1024 * 1024 + 1, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + i / 977);
    const std::string x = write_file("case/x.txt", "hello");
    const std::string y = write_file("case/sub/y.bin", large);
    const std::string empty = write_file("case/sub/empty", "");
    // 400 days back, so a restored file that merely had the time of its own writing could not
    // pass.
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::days(400);
    fs::last_write_time(x, old_time);
    const Json nodes = add_nodes(project, {x, y, empty});
    const fs::path package = files() / "out.quillory";
    ASSERT_TRUE(write_project_package(project, {}, package, {}));

    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // One recorder serves both steps, so the last pair looked at below comes from the restore.
    const auto record = [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); };
    auto checked = check_project_package(package, record);
    ASSERT_TRUE(checked) << checked.error();
    // The check gives the project and its nodes back as JSON text, which is parsed here to look
    // inside.
    const Json records = Json::parse(checked->records);
    EXPECT_EQ(records["nodes"].size(), 3u);
    EXPECT_EQ(records["project"]["name"], "Case");
    const fs::path parent = restore_folder();
    auto restored = restore_project_package(*checked, parent, "Case", record);
    ASSERT_TRUE(restored) << restored.error();

    EXPECT_EQ(restored->folder, parent / "Case");
    // The folder common to the three files is not repeated below Case: case/sub/y.bin comes back
    // as sub/y.bin.
    EXPECT_EQ(tree(parent / "Case"), (std::vector<std::string>{"sub", "sub/empty", "sub/y.bin", "x.txt"}));
    EXPECT_EQ(read_all(parent / "Case" / "x.txt"), "hello");
    EXPECT_EQ(read_all(parent / "Case" / "sub" / "y.bin"), large);
    EXPECT_EQ(read_all(parent / "Case" / "sub" / "empty"), "");
    EXPECT_EQ(modified_ms(parent / "Case" / "x.txt"), modified_ms(x));
    std::map<std::int64_t, std::string> paths;
    // Keyed by node id, so the order of node_paths does not matter here.
    for (const auto& [node_id, path] : restored->node_paths) paths[node_id.get<std::int64_t>()] = path;
    EXPECT_EQ(paths[nodes[0]["id"].get<std::int64_t>()], (parent / "Case" / "x.txt").string());
    EXPECT_EQ(paths[nodes[1]["id"].get<std::int64_t>()], (parent / "Case" / "sub" / "y.bin").string());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second) << "both passes end at the whole";
}

TEST_F(ProjectPackageReaderTest, AFileMissingWhenThePackageWasMadeIsNotRestoredAndItsNodeIsNamed) {
    const std::int64_t project = create_project();
    const std::string kept = write_file("case/kept.txt", "kept");
    const std::string empty = write_file("case/empty.txt", "");
    const std::string vanished = write_file("case/vanished.txt", "gone");
    const Json nodes = add_nodes(project, {kept, empty, vanished});
    // Removed after its card was made, so the export meets a path it cannot read and has to
    // succeed all the same.
    fs::remove(vanished);
    const fs::path package = files() / "out.quillory";
    ASSERT_TRUE(write_project_package(project, {}, package, {}));

    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    auto restored = restore_project_package(*checked, parent, "Case", {});
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(tree(parent / "Case"), (std::vector<std::string>{"empty.txt", "kept.txt"}));
    EXPECT_EQ(read_all(parent / "Case" / "empty.txt"), "");
    std::vector<std::int64_t> placed;
    for (const auto& [node_id, path] : restored->node_paths) placed.push_back(node_id.get<std::int64_t>());
    std::ranges::sort(placed);
    // The expected ids are not sorted, so this relies on add_nodes giving rising ids in the order
    // of the paths.
    EXPECT_EQ(placed, (std::vector<std::int64_t>{nodes[0]["id"].get<std::int64_t>(), nodes[1]["id"].get<std::int64_t>()}));
    // The empty file is not in this list: a file of no bytes and a file that was gone are told
    // apart.
    EXPECT_EQ(restored->missing_node_ids, std::vector<Json>{nodes[2]["id"]});
}

// Of the seven entries, 1, 5 and 7 have the flag true and no content, so they are reported
// missing; the other four give files. Entry 4 has bytes, which outweigh its flag. Entry 6 has the
// text "true" where a boolean belongs, and that does not count as the flag.
TEST_F(ProjectPackageReaderTest, OnlyAnEntryMarkedMissingWithoutBytesWritesNothing) {
    const auto marked = [](Json entry, Json missing) {
        entry["missing"] = missing;
        return entry;
    };
    const Json files = Json::array({
        marked(file_entry(1, "/case/gone.txt", nullptr), true),
        marked(file_entry(2, "/case/empty.txt", nullptr), false),
        file_entry(3, "/case/unmarked.txt", nullptr),
        marked(file_entry(4, "/case/read-anyway.txt", "aGk="), true),
        marked(file_entry(5, "/case/folder", nullptr, true), true),
        marked(file_entry(6, "/case/not-a-flag.txt", nullptr), "true"),
        marked(file_entry(7, "/case/sub/only-gone.txt", nullptr), true),
    });
    auto checked = check_project_package(package_file(files), {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    auto restored = restore_project_package(*checked, parent, "Case", {});
    ASSERT_TRUE(restored) << restored.error();
    // There is no sub here: a folder is not made for the sake of a missing entry alone.
    EXPECT_EQ(tree(parent / "Case"), (std::vector<std::string>{"empty.txt", "not-a-flag.txt", "read-anyway.txt", "unmarked.txt"}));
    // "aGk=" is the Base64 of the two bytes "hi", here and in the tests below.
    EXPECT_EQ(read_all(parent / "Case" / "read-anyway.txt"), "hi");
    EXPECT_EQ(restored->missing_node_ids, (std::vector<Json>{1, 5, 7})) << "a folder gone when the package was made too";
    EXPECT_EQ(restored->node_paths.size(), 4u);
}

TEST_F(ProjectPackageReaderTest, RefusesAPackageThatCannotBeRestoredSafelyBeforeWritingAnything) {
    const Json good = file_entry(1, "/home/ann/case/a.txt", "aGk=");
    // The faulty entry comes after a good one, so a check that stopped early would let it through.
    // In "aGl=" the l stands for 37, whose two low bits, 01, lie beyond the last byte; the k of
    // the accepted "aGk=" is 36 and leaves them zero. The path with a NUL is given its length, 18,
    // because a plain literal would end at the NUL.
    const struct {
        const char* what;
        Json files;
    } cases[] = {
        {"a .. in a file name", {good, {{"nodeId", 2}, {"fileName", "../../etc/x"}, {"contentBase64", ""}}}},
        {"a .. below the common folder", {good, file_entry(2, "/home/ann/case/../../../etc/y", "")}},
        {"a NUL in a path", {good, file_entry(2, std::string("/home/ann/case/b\0c", 18), "")}},
        {"damaged Base64 in the last entry", {good, file_entry(2, "/home/ann/case/b.txt", "aGk=!!!!")}},
        {"Base64 without its padding", {good, file_entry(2, "/home/ann/case/b.txt", "aGk")}},
        {"Base64 with bits after the last byte", {good, file_entry(2, "/home/ann/case/b.txt", "aGl=")}},
        {"Base64 with a line break", {good, file_entry(2, "/home/ann/case/b.txt", "aGk=\naGk=")}},
        {"a file that is also another entry's folder", {good, file_entry(2, "/home/ann/case/a.txt/y.txt", "")}},
        {"a file that is also a folder entry", {good, file_entry(2, "/home/ann/case/a.txt", nullptr, true)}},
        {"an entry that is not an object", {good, "x"}},
    };
    for (const auto& [what, files] : cases) {
        const fs::path package = package_file(files);
        EXPECT_EQ(check_project_package(package, {}).error(), kInvalidPackage) << what;
    }

    // These are whole texts, since package_file() puts valid JSON with a project and a files list
    // around whatever it is given.
    const std::pair<const char*, std::string> texts[] = {
        {"not JSON", "{\"project\": "},
        {"text after the package", R"({"project":{},"nodes":[],"relationships":[],"files":[]} x)"},
        {"no files", R"({"project":{},"nodes":[],"relationships":[]})"},
        {"a null project", R"({"project":null,"nodes":[],"relationships":[],"files":[]})"},
    };
    for (const auto& [what, text] : texts) {
        EXPECT_EQ(check_project_package(write_file("package.quillory", text), {}).error(), kInvalidPackage) << what;
    }
}

TEST_F(ProjectPackageReaderTest, PlacesWindowsPathsInFoldersAndKeepsBackslashesInNamesMadeHere) {
    const fs::path parent = restore_folder();
    // In the first two rows backslashes separate folders: C:\Cases\A drops out as the common
    // folder and sub\y.txt becomes sub/y.txt. In the last row the paths start with a slash, so the
    // backslash stays a character of the name.
    const struct {
        Json files;
        std::vector<std::string> restored;
    } cases[] = {
        {{file_entry(1, "C:\\Cases\\A\\x.pdf", "aGk="), file_entry(2, "C:\\Cases\\A\\sub\\y.txt", "")},
         {"sub", "sub/y.txt", "x.pdf"}},
        {{file_entry(1, "\\\\server\\share\\A\\x.pdf", "aGk="), file_entry(2, "\\\\server\\share\\A\\z.txt", "")},
         {"x.pdf", "z.txt"}},
        {{file_entry(1, "/home/ann/case/a\\b.txt", "aGk="), file_entry(2, "/home/ann/case/c.txt", "")},
         {"a\\b.txt", "c.txt"}},
    };
    int round = 0;
    for (const auto& [files, expected] : cases) {
        const fs::path package = package_file(files);
        auto checked = check_project_package(package, {});
        ASSERT_TRUE(checked) << checked.error();
        // A name of its own for each round, because the three restores share one parent and a name
        // in use would get a number added.
        const std::string name = "Case " + std::to_string(++round);
        auto restored = restore_project_package(*checked, parent, name, {});
        ASSERT_TRUE(restored) << restored.error();
        EXPECT_EQ(tree(parent / name), expected) << name;
    }
}

TEST_F(ProjectPackageReaderTest, TakesTheNextFreeFolderNameAndWritesARepeatedPathOnce) {
    const fs::path parent = restore_folder();
    fs::create_directories(parent / "Case");
    const fs::path elsewhere = files() / "elsewhere";
    fs::create_directories(elsewhere);
    // The second name is taken by a link to an existing folder. A restore that looked through the
    // link would put its files into elsewhere.
    fs::create_directory_symlink(elsewhere, parent / "Case (2)");

    // Two cards of one file give two entries of one path.
    const fs::path package = package_file({file_entry(1, "/c/x.txt", "aGk="), file_entry(2, "/c/x.txt", "aGk="),
                                           file_entry(3, "/c/y.txt", nullptr)});
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    auto restored = restore_project_package(*checked, parent, "Case", {});
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->folder, parent / "Case (3)");
    EXPECT_EQ(tree(parent / "Case (3)"), (std::vector<std::string>{"x.txt", "y.txt"}));
    EXPECT_EQ(read_all(parent / "Case (3)" / "x.txt"), "hi");
    // Three cards are placed on two files: entries 1 and 2 both get the path of x.txt.
    EXPECT_EQ(restored->node_paths.size(), 3u);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the link was not followed";

    // Names that stand for the parent itself, lead above it or reach into a subfolder are refused,
    // and so is one with a NUL, which needs its length of 3 spelled out to stay in the string. The
    // earlier check is used again here, after a restore has already been made from it.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", std::string("a\0b", 3)}) {
        EXPECT_EQ(restore_project_package(*checked, parent, bad, {}).error(), "Invalid folder name");
    }
}

TEST_F(ProjectPackageReaderTest, AContentThatIsNoTextRestoresAnEmptyFileAndTakesNoOtherEntrysBytes) {
    // The first entry's content is a number where a Base64 text belongs; the second's bytes stay its own.
    const fs::path package = package_file({file_entry(1, "/c/number.txt", 0), file_entry(2, "/c/text.txt", "aGk=")});
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    ASSERT_TRUE(restore_project_package(*checked, parent, "Case", {}));
    // Were the package's one text simply given to the first entry, "hi" would turn up here and
    // text.txt would be left without its bytes.
    EXPECT_EQ(read_all(parent / "Case" / "number.txt"), "");
    EXPECT_EQ(read_all(parent / "Case" / "text.txt"), "hi");
}

TEST_F(ProjectPackageReaderTest, ARestoreKilledPartWayLeavesNoProjectFolderAndTheNextOneTakesTheName) {
    // Four files of 3 MiB: the restore is killed as it begins the third, with two written or being written.
    const std::int64_t project = create_project();
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        std::string bytes(3 * 1024 * 1024, '\0');
        // Adding i makes the four files differ from one another, so a restore that mixed them up
        // would show.
        for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 13 + i);
        paths.push_back(write_file("case/f" + std::to_string(i) + ".bin", bytes));
    }
    add_nodes(project, paths);
    const fs::path package = files() / "out.quillory";
    ASSERT_TRUE(write_project_package(project, {}, package, {}));
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();

    // Beside the restore: a user's folders whose names are close to the working folders' or of their
    // very form (without the program's mark), a link of their form, and the working folder of an
    // import still running (locked).
    const fs::path parent = restore_folder();
    fs::create_directories(parent / ".quillory-import-mine" / "kept");
    fs::create_directories(parent / ".quillory-import-MyData");
    std::ofstream(parent / ".quillory-import-MyData" / "notes.txt") << "mine";
    const fs::path elsewhere = files() / "elsewhere";
    fs::create_directories(elsewhere / "kept");
    fs::create_directory_symlink(elsewhere, parent / ".quillory-import-Link01");
    fs::create_directories(parent / ".quillory-import-Busy01" / "kept");
    const int busy = ::open((parent / ".quillory-import-Busy01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    // A flock belongs to the open file, not to the process, so a restore in this same process that
    // opens the folder anew finds it locked. The descriptor therefore stays open until the last
    // check below is done.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    const std::vector<std::string> beside{".quillory-import-Busy01", ".quillory-import-Link01", ".quillory-import-MyData",
                                          ".quillory-import-mine"};

    ASSERT_TRUE(killed_at_step("import-restore-file", 3, [&] { (void)restore_project_package(*checked, parent, "Case", {}); }))
        << "the restore was killed part-way";
    std::vector<std::string> after_kill = names_in(parent);
    ASSERT_EQ(after_kill.size(), beside.size() + 1) << "no folder under the project's name, one working folder";
    // The name of the working folder is not known beforehand, so it is found by taking away the
    // four names the test put there itself.
    std::erase_if(after_kill, [&](const std::string& name) { return std::ranges::find(beside, name) != beside.end(); });
    ASSERT_EQ(after_kill.size(), 1u);
    EXPECT_TRUE(is_hidden_work_name(after_kill[0], kImportWorkPrefix)) << after_kill[0];
    EXPECT_FALSE(fs::is_empty(parent / after_kill[0])) << "files were being written when it was stopped";

    // The next import removes what the killed one left, takes the name and restores everything whole.
    auto restored = restore_project_package(*checked, parent, "Case", {});
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->folder, parent / "Case");
    std::vector<std::string> expected = beside;
    // The list leaves out the killed restore's working folder, so the comparison below also shows
    // that it was removed. It is sorted because the names are compared in order.
    expected.push_back("Case");
    std::ranges::sort(expected);
    EXPECT_EQ(names_in(parent), expected);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        // Compared with the source files, which are still on disk, so a file left half written by
        // the killed run could not pass for a restored one.
        EXPECT_EQ(read_all(parent / "Case" / name), read_all(paths[static_cast<std::size_t>(i)])) << name;
    }
    EXPECT_TRUE(fs::exists(parent / ".quillory-import-mine" / "kept"));
    EXPECT_EQ(read_all(parent / ".quillory-import-MyData" / "notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(elsewhere / "kept")) << "the link was not followed";
    EXPECT_TRUE(fs::exists(parent / ".quillory-import-Busy01" / "kept")) << "a running import's folder stays";
    ::close(busy);
}

TEST_F(ProjectPackageReaderTest, AFailedRestoreLeavesNothingBehindAndRefusesTheWorkingFoldersForm) {
    const fs::path package = package_file({file_entry(1, "/c/a.txt", "aGk="), file_entry(2, "/c/sub/b.txt", "aGk=")});
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    // The package is touched while its files are being written, so the restore fails after writing them.
    const fs::path parent = restore_folder();
    // The progress callback can run more than once; the flag lets it change the package's time a
    // single time.
    bool touched = false;
    auto failed = restore_project_package(*checked, parent, "Case", [&](std::size_t, std::size_t) {
        if (touched) return;
        touched = true;
        // Five seconds is well beyond the resolution of file times, so the change cannot be lost
        // to rounding.
        fs::last_write_time(package, fs::last_write_time(package) + std::chrono::seconds(5));
    });
    ASSERT_TRUE(touched);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), kPackageChanged);
    EXPECT_TRUE(fs::is_empty(parent)) << "neither the project folder nor the working folder stays";

    // The package still has its changed time. That the answer is kInvalidPackage and not
    // kPackageChanged shows that the name is refused before the package is compared with what was
    // checked.
    EXPECT_EQ(restore_project_package(*checked, parent, ".quillory-import-Ab12Cd", {}).error(), kInvalidPackage);
    EXPECT_TRUE(fs::is_empty(parent));
}

TEST_F(ProjectPackageReaderTest, AWorkingFolderSwappedForALinkDuringTheRestoreFailsItAndNothingOutsideIsWritten) {
    // The first file's text is longer than one block of the read: the restore is under way, with the
    // second file still to come, when another process moves the working folder away and puts a link
    // to a folder of its own in its place.
    std::string large(4 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    const fs::path package =
        package_file({file_entry(1, "/c/large.bin", encoded(large)), file_entry(2, "/c/b.txt", "aGk=")});
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    const fs::path elsewhere = files() / "elsewhere";
    // b.txt is put both at the top of the folder and in project, so a write through the link would
    // be noticed in either place.
    for (const char* inside : {"project", "."}) {
        fs::create_directories(elsewhere / inside);
        std::ofstream(elsewhere / inside / "b.txt") << "theirs";
    }

    bool swapped = false;
    auto restored = restore_project_package(*checked, parent, "Case", [&](std::size_t done, std::size_t total) {
        if (swapped || done <= total / 2) return;  // the second pass has begun
        for (const auto& name : names_in(parent)) {
            if (!is_hidden_work_name(name, kImportWorkPrefix)) continue;
            // The rename stays within files(), so the folder itself moves along with whatever the
            // restore has open in it. From then on an open descriptor still leads to the moved
            // folder, while the old path leads to the link.
            fs::rename(parent / name, files() / "moved");
            fs::create_directory_symlink(elsewhere, parent / name);
            swapped = true;
        }
    });
    // Without this, a restore that ended before any swap took place could fail for another reason
    // and seem to prove the point.
    ASSERT_TRUE(swapped);
    ASSERT_FALSE(restored);
    // Looked for as a part of the message, so the text around these words may change without
    // breaking the test.
    EXPECT_NE(restored.error().find("was moved or replaced while the import ran"), std::string::npos) << restored.error();
    EXPECT_EQ(tree(elsewhere), (std::vector<std::string>{"b.txt", "project", "project/b.txt"}));
    EXPECT_EQ(read_all(elsewhere / "b.txt"), "theirs");
    EXPECT_EQ(read_all(elsewhere / "project" / "b.txt"), "theirs");
    EXPECT_FALSE(fs::exists(parent / "Case"));
    // The moved folder stays, but empty. The cleaning up has to reach it without its old path,
    // since that path now leads to elsewhere, whose files were found untouched above.
    EXPECT_EQ(tree(files() / "moved"), std::vector<std::string>{}) << "what the restore wrote is gone, wherever it was moved";
}

TEST_F(ProjectPackageReaderTest, ImportsRacingIntoOneFolderEachGetAWholeFolderOfItsOwn) {
    const fs::path package = package_file({file_entry(1, "/c/a.txt", "aGk="), file_entry(2, "/c/sub/b.txt", "Yg==")});
    // One check before the forks serves the four processes, each of which has its own copy of the
    // result.
    auto checked = check_project_package(package, {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    constexpr int kProcesses = 4;
    // Four processes with 250 imports each make 1000 restores that compete for names in one
    // parent.
    constexpr int kImports = 250;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            // A gtest failure recorded in the child would be lost to the parent, so failures are
            // counted and sent back as the exit status. The count is capped at 100, which keeps it
            // apart from the 101 of an exception and within the eight bits of a status.
            int failed = 0;
            try {
                for (int i = 0; i < kImports; ++i) failed += restore_project_package(*checked, parent, "Case", {}) ? 0 : 1;
            } catch (...) {
                ::_exit(101);  // nothing may leave the child: the test's own handler would go on running in it
            }
            ::_exit(std::min(failed, 100));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit status, so that is ruled out before WEXITSTATUS is
        // read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "imports that failed in one process";
    }
    const std::vector<std::string> folders = names_in(parent);
    // Fewer than 1000 would mean that an import failed or two shared a name, more that a working
    // folder was left.
    EXPECT_EQ(folders.size(), static_cast<std::size_t>(kProcesses * kImports)) << "no working folder stays, no name is shared";
    for (const auto& name : folders) {
        // The count alone would miss a working folder left in place of a lost import, so the form
        // of the name is checked too.
        ASSERT_TRUE(name == "Case" || name.starts_with("Case (")) << name;
        // The full tree is compared, because a folder two imports had written into, or one that
        // got its name too early, could still be counted as one.
        ASSERT_EQ(tree(parent / name), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"})) << name;
        // "Yg==" decodes to the single byte b.
        ASSERT_EQ(read_all(parent / name / "sub" / "b.txt"), "b") << name;
    }
}

}  // namespace
}  // namespace quillory::app::testing
