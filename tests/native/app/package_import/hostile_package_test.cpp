// Packages that someone else made: each is refused whole by the check, before anything is written,
// or restored exactly as the import lays it out; none crashes the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/package_import/package_scanner.hpp"
#include "app/package_import/project_package_reader.hpp"
#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A package text built from the texts of its parts, so that any of them may break the rules.
std::string package_text(const std::string& files, const std::string& nodes = "[]",
                         const std::string& project = R"({"name":"C"})", const std::string& more = "") {
    // Nothing is checked or escaped here. `more` lands after the files member and so starts with
    // its own comma; a second "files" in it comes later than the first and shows which of the two
    // counts.
    return R"({"version":1,"project":)" + project + R"(,"nodes":)" + nodes + R"(,"relationships":[],"files":)" +
           files + more + "}";
}

// Writes `head`, `count` copies of `unit` separated by commas, and `tail` to `path`, a block at a time,
// so that a package of a hundred megabytes costs the test no more than a block.
void write_repeated(const fs::path& path, const std::string& head, std::string_view unit, std::size_t count,
                    const std::string& tail) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::size_t per_block = 100000;
    // Each copy in the block carries a comma, so the block that holds the last copy is cut to now
    // * (unit + 1) - 1 bytes: ten million "{}" make a hundred blocks of 300,000 bytes, the last
    // one 299,999. With a count of zero the loop is skipped and head and tail stand alone.
    std::string block = repeated(std::string(unit) + ",", per_block);
    for (std::size_t written = 0; written < count; written += per_block) {
        const std::size_t now = std::min(per_block, count - written);
        if (written + now == count) {
            block.resize(now * (unit.size() + 1) - 1);  // no comma after the last
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out << tail;
}

// The size of the address space this process has taken, in bytes.
std::size_t address_space_in_use() {
    // The kernel gives the figure in kB, hence the 1024; stoull passes over the blanks before it
    // and stops at the unit. Without the line the result is 0, and a limit built on it would leave
    // the child the headroom alone.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// Check and restore are two calls: check_project_package() reads the text and hands back a plan,
// and restore_project_package() takes that result and lays the files out below a folder.
// restored_tree() joins the two for tests that expect success; the others call them one by one to
// look at or disturb what lies between. Packages lie directly in files() and restores go into
// folders below it, so an empty folder shows that nothing was written.
class HostilePackageTest : public CommandTest {
protected:
    fs::path package(const std::string& text, const std::string& name = "package.quillory") {
        return write_file(name, text);
    }
    fs::path restore_folder() {
        const fs::path folder = files() / "restore";
        fs::create_directories(folder);
        return folder;
    }
    // Checks and restores `text` into a fresh folder; the restored tree.
    std::vector<std::string> restored_tree(const std::string& text, RestoredPackage* restored = nullptr) {
        auto checked = check_project_package(package(text), {});
        EXPECT_TRUE(checked) << checked.error();
        if (!checked) return {};
        const fs::path parent = restore_folder();
        // A new name for each restore, Case 1, Case 2 and so on, so that the trees of one test
        // don't meet in the same folder.
        const std::string name = "Case " + std::to_string(++rounds_);
        auto done = restore_project_package(*checked, parent, name, {});
        EXPECT_TRUE(done) << done.error();
        if (!done) return {};
        if (restored != nullptr) *restored = *done;
        return tree(parent / name);
    }

private:
    int rounds_ = 0;
};

TEST_F(HostilePackageTest, RefusesWhatTheImportCannotTakeBeforeWritingAnything) {
    // Put beside the broken part in many cases, so that the package has an entry the import can
    // take and the refusal comes from the one thing that is wrong.
    const std::string good = R"({"nodeId":1,"path":"/c/a.txt","contentBase64":"aGk="})";
    const std::string long_name(256, 'n');
    std::string long_path = "/c";
    // 21 segments of 201 bytes with their slash, after /c: 4,223 bytes in all. Each name is short
    // enough by itself, so the length of the whole path is what must be refused.
    for (int i = 0; i < 21; ++i) long_path += "/" + std::string(200, 'd');
    // The nesting case just past the limit counts the enclosing levels: the package and its
    // project are two, and kMaxPackageNesting - 1 arrays more make one too many. A node id is put
    // after "file-", so "../../escape" gives file-../../escape, where the first part is an
    // ordinary name and the second climbs.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // Nesting: the program's own packages nest three levels.
        {"70,000 nested arrays in the project",
         package_text("[" + good + "]", "[]", R"({"name":"C","x":)" + repeated("[", 70000) + repeated("]", 70000) + "}")},
        {"100,000 nested objects in a node",
         package_text("[" + good + "]", R"([{"id":1,"x":)" + repeated(R"({"a":)", 100000) + "1" + repeated("}", 100000) + "}]")},
        {"one level deeper than the limit",
         package_text("[" + good + "]", "[]",
                      R"({"name":"C","x":)" + repeated("[", kMaxPackageNesting - 1) + repeated("]", kMaxPackageNesting - 1) + "}")},
        {"nested arrays in an unknown member", package_text("[" + good + "]", "[]", R"({"name":"C"})",
                                                            R"(,"extra":)" + repeated("[", 5000) + repeated("]", 5000))},
        // Names made from the node id are paths like any other.
        {"a node id that climbs out", package_text("[" + good + R"(,{"nodeId":"../../escape","contentBase64":"aGk="}])")},
        {"a node id that is ..", package_text("[" + good + R"(,{"nodeId":"x/../..","contentBase64":""}])")},
        {"a name longer than a file name may be", package_text("[" + good + R"(,{"nodeId":2,"fileName":")" + long_name + R"("}])")},
        {"a node id longer than a file name may be", package_text("[" + good + R"(,{"nodeId":")" + long_name + R"("}])")},
        {"a path longer than the system takes", package_text("[" + good + R"(,{"nodeId":2,"path":")" + long_path + R"("}])")},
        // Texts that the import does not use follow the JSON rules all the same.
        {"a control character in a folder's content",
         package_text(R"([{"nodeId":1,"path":"/c/d","isDir":true,"contentBase64":"a)" "\x01" R"(b"}])")},
        {"invalid UTF-8 in a folder's content",
         package_text(R"([{"nodeId":1,"path":"/c/d","isDir":true,"contentBase64":"a)" "\xff" R"(b"}])")},
        {"a control character in a node's content", package_text("[" + good + "]", R"([{"id":1,"contentBase64":"a)" "\x1f" R"("}])")},
        {"invalid UTF-8 in an unknown member's content",
         package_text("[" + good + "]", "[]", R"({"name":"C"})", R"(,"extra":[{"contentBase64":"\xc3"}])")},
        {"an overlong UTF-8 form in a note", package_text("[" + good + "]", R"([{"id":1,"notes":"\xc0\xaf"}])")},
        {"a UTF-8 surrogate in a name", package_text(R"([{"nodeId":1,"path":"/c/\xed\xa0\x80.txt"}])")},
        {"a code point above U+10FFFF", package_text("[" + good + "]", R"([{"id":1,"notes":"\xf4\x90\x80\x80"}])")},
        {"a line break inside a string", package_text("[" + good + "]", "[{\"id\":1,\"notes\":\"a\nb\"}]")},
        {"an unknown escape", package_text("[" + good + "]", R"([{"id":1,"notes":"\x"}])")},
        {"a short \\u escape", package_text("[" + good + "]", R"([{"id":1,"notes":"\u12"}])")},
        {"a high surrogate alone", package_text("[" + good + "]", R"([{"id":1,"notes":"\ud800x"}])")},
        {"a low surrogate alone", package_text("[" + good + "]", R"([{"id":1,"notes":"\udc00"}])")},
        {"an escape in a file's Base64", package_text(R"([{"nodeId":1,"path":"/c/a","contentBase64":"aG\u006b="}])")},
        {"a number with a leading zero", package_text("[" + good + "]", R"([{"id":01}])")},
        {"a number without fraction digits", package_text("[" + good + "]", R"([{"id":1.}])")},
        {"a lone minus", package_text("[" + good + "]", R"([{"id":-}])")},
        {"a trailing comma", package_text("[" + good + ",]")},
        {"a missing comma", package_text("[" + good + good + "]")},
        {"a key without quotes", package_text("[" + good + "]", R"([{id:1}])")},
        {"a misspelt literal", package_text("[" + good + "]", R"([{"missing":tru}])")},
        {"NaN", package_text("[" + good + "]", R"([{"posX":NaN}])")},
        {"a comment", package_text("[" + good + "]") + "//"},
        {"a second value after the package", package_text("[" + good + "]") + "{}"},
        {"an array at the top", "[" + package_text("[]") + "]"},
        {"nodes that are an object", package_text("[" + good + "]", "{}")},
        {"the last files member is not an array", package_text("[" + good + "]", "[]", R"({"name":"C"})", R"(,"files":{})")},
    };
    const fs::path parent = restore_folder();
    for (const auto& [what, text] : cases) {
        EXPECT_EQ(check_project_package(package(text), {}).error(), kInvalidPackage) << what;
    }
    EXPECT_TRUE(fs::is_empty(parent));
}

TEST_F(HostilePackageTest, RefusesEveryCutShortPackage) {
    // The text has parts whose middle a cut can hit: exponents, literals, a surrogate pair written
    // as escapes, a three-byte character. Length 0 is an empty file, and the longest cut lacks
    // just the closing brace, so a reader that accepts an end too early would show.
    const std::string text = package_text(
        R"([{"nodeId":1,"path":"/c/a.txt","isDir":false,"modifiedAt":1.5e12,"contentBase64":"aGk="},)"
        R"({"nodeId":-2e0,"path":"/c/b","isDir":true,"contentBase64":null}])",
        R"([{"id":1,"notes":"caf\u00e9 \ud83d\ude00 ✓","tags":null,"missing":false}])");
    ASSERT_TRUE(check_project_package(package(text), {})) << "the whole package passes";
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_EQ(check_project_package(package(text.substr(0, length)), {}).error(), kInvalidPackage) << length;
    }
}

// The name is "file-" and the id's value as the script engine turns it into text, not the
// characters in the package: 1e3 gives file-1000, -0 gives file-0. Arrays are joined with commas
// and null within them is empty, so [7,[8,null],"x"] gives 7,8,,x.
TEST_F(HostilePackageTest, NamesAnEntryWithoutPathOrFileNameAfterItsNodeIdAsThePageWritesIt) {
    // In the long numbers zeros and exponent cancel out: 2,000 zeros after the point and then 15
    // stand for 15e-2002, and times 1e2005 that is 15,000.
    const struct {
        std::optional<std::string> node_id;  // as it stands in the package; none: no nodeId
        const char* name;
    } cases[] = {
        {"1e3", "file-1000"},
        {"1.0", "file-1"},
        {"-0", "file-0"},
        {"1e21", "file-1e+21"},
        {"123456789012345678901", "file-123456789012345680000"},
        {"1.5e-7", "file-1.5e-7"},
        {"0.000001", "file-0.000001"},
        {"-2.50", "file--2.5"},
        {"1e400", "file-Infinity"},
        // Long numbers are read in fixed memory and round as their whole text does: 2^53 + 1 lies
        // halfway between two doubles, and a 1 a thousand digits on tips it upwards.
        {"9007199254740993", "file-9007199254740992"},
        {"9007199254740993." + std::string(1000, '0') + "1", "file-9007199254740994"},
        {"0." + std::string(2000, '0') + "15e2005", "file-15000"},
        {"3" + std::string(400, '0') + "e-400", "file-3"},
        {"1e" + std::string(5000, '0') + "7", "file-10000000"},
        {"0.1", "file-0.1"},
        {"true", "file-true"},
        {"null", "file-null"},
        {std::nullopt, "file-undefined"},
        {R"("\u0041b")", "file-Ab"},
        {R"([7,[8,null],"x"])", "file-7,8,,x"},
        {"{}", "file-[object Object]"},
    };
    std::string files = "[";
    std::vector<std::string> expected;
    for (const auto& [node_id, name] : cases) {
        if (files.size() > 1) files += ",";
        files += node_id ? R"({"nodeId":)" + *node_id + "}" : "{}";
        expected.push_back(name);
    }
    // A node id with a slash names a file in a folder.
    files += R"(,{"nodeId":"a/b","contentBase64":"aGk="}])";
    // The tree lists folders too, so a/b adds the folder file-a and the file in it. The names
    // gathered in the order of the cases are then sorted to match the tree's order.
    expected.insert(expected.end(), {"file-a", "file-a/b"});
    std::ranges::sort(expected);
    RestoredPackage restored;
    EXPECT_EQ(restored_tree(package_text(files), &restored), expected);
    // node_paths follows the order of the entries, unlike the tree, so its first pair belongs to
    // the id 1e3.
    ASSERT_FALSE(restored.node_paths.empty());
    EXPECT_EQ(restored.node_paths[0].first.get<double>(), 1000.0) << "the number is the node's id";
    EXPECT_TRUE(restored.node_paths[0].second.ends_with("/file-1000"));
}

TEST_F(HostilePackageTest, SendsTheRecordsAsTheyStandAndReadsKeysAsThePageDoes) {
    // kMaxPackageNesting - 3 arrays lie within the package, the nodes array and the node, which
    // makes exactly the deepest nesting allowed; one level more is refused in an earlier test.
    const std::string nodes =
        R"([{"id":1,"displayName":"caf\u00e9 \"x\"","contentBase64":"a node's own text","posX":1.25e2},)"
        R"({"id":2,"deep":)" + repeated("[", kMaxPackageNesting - 3) + repeated("]", kMaxPackageNesting - 3) + "}]";
    // A byte order mark stands before the package and is skipped. Members given twice count in
    // their last form: the empty relationships and the files with gone.txt both give way to what
    // follows.
    const std::string text = "\xEF\xBB\xBF" +
                             package_text(
                                 // The first files member is replaced by the last, as in the page.
                                 R"([{"nodeId":9,"path":"/c/gone.txt","contentBase64":"Z29uZQ=="}])", nodes,
                                 R"({"name":"C","pan":{"x":1,"y":-2}})",
                                 R"(,"relationships":[{"sourceId":1,"contentBase64":"an arrow's own text"}],)"
                                 R"("files":[{"nodeId":1,"path":"/c/x.txt","\u0063ontentBase64":"aGk="},)"
                                 R"({"nodeId":2,"path":"/c/y.txt","contentBase64":"eQ==","contentBase64":"aGk="}])");
    auto checked = check_project_package(package(text), {});
    ASSERT_TRUE(checked) << checked.error();
    const Json records = Json::parse(checked->records);
    // contentBase64 means file content just in the entries of files. In a node or an arrow it is
    // an ordinary text that is not decoded, so one that isn't Base64 passes and comes through as
    // it was.
    EXPECT_EQ(records["nodes"][0]["contentBase64"], "a node's own text");
    EXPECT_EQ(records["nodes"][0]["displayName"], "caf\u00e9 \"x\"");
    EXPECT_EQ(records["relationships"], Json::parse(R"([{"sourceId":1,"contentBase64":"an arrow's own text"}])"));
    EXPECT_EQ(records["project"], Json::parse(R"({"name":"C","pan":{"x":1,"y":-2}})"));
    EXPECT_EQ(checked->plan.entries.size(), 2u);

    const fs::path parent = restore_folder();
    ASSERT_TRUE(restore_project_package(*checked, parent, "Case", {}));
    EXPECT_EQ(tree(parent / "Case"), (std::vector<std::string>{"x.txt", "y.txt"}));
    EXPECT_EQ(read_all(parent / "Case" / "x.txt"), "hi") << "a content key written with an escape is the content key";
    EXPECT_EQ(read_all(parent / "Case" / "y.txt"), "hi") << "the last content of an entry counts";
}

TEST_F(HostilePackageTest, AnEntryWithoutContentNeverEmptiesAFileThatAnotherEntryRestored) {
    // Both orders are tried because a restore that simply created a file for each entry would pass
    // with the content last and empty the file with the content first.
    for (const bool content_first : {true, false}) {
        const std::string with = R"({"nodeId":1,"path":"/c/x.txt","contentBase64":"aGk="})";
        const std::string without = R"({"nodeId":2,"path":"/c/x.txt","contentBase64":null})";
        const std::string files = content_first ? "[" + with + "," + without + "]" : "[" + without + "," + with + "]";
        RestoredPackage restored;
        EXPECT_EQ(restored_tree(package_text(files), &restored), std::vector<std::string>{"x.txt"});
        EXPECT_EQ(read_all(restored.folder / "x.txt"), "hi") << content_first;
        EXPECT_EQ(restored.node_paths.size(), 2u);
    }
}

TEST_F(HostilePackageTest, TheRestoreReadsTheFileItCheckedAndRefusesOneChangedSince) {
    const std::string text = package_text(R"([{"nodeId":1,"path":"/c/x.txt","contentBase64":"aGk="},)"
                                          R"({"nodeId":2,"path":"/c/y.txt","contentBase64":"eQ=="}])");
    // Another file put in the package's place: the open one is read.
    {
        const fs::path path = package(text);
        auto checked = check_project_package(path, {});
        ASSERT_TRUE(checked) << checked.error();
        const fs::path swapped = package(package_text(R"([{"nodeId":1,"path":"/c/x.txt","contentBase64":"eQ=="},)"
                                                      R"({"nodeId":2,"path":"/c/y.txt","contentBase64":"aGk="}])"),
                                         "other.quillory");
        // rename changes which file the name leads to, not the file that the check holds open. The
        // swapped package has the two contents exchanged and the same length, so reading by name
        // again would give y in x.txt.
        fs::rename(swapped, path);
        const fs::path parent = restore_folder();
        auto restored = restore_project_package(*checked, parent, "Swapped", {});
        ASSERT_TRUE(restored) << restored.error();
        EXPECT_EQ(read_all(parent / "Swapped" / "x.txt"), "hi");
        EXPECT_EQ(read_all(parent / "Swapped" / "y.txt"), "y");
    }
    // The package written to in place: refused before anything is written, also when its size and
    // time are as they were (each block's hash is compared).
    const struct {
        const char* what;
        bool same_length;
        bool time_put_back;
    } changes[] = {{"same", true, false}, {"longer", false, false}, {"time put back", true, true}};
    for (const auto& [what, same_length, time_put_back] : changes) {
        const fs::path path = package(text);
        auto checked = check_project_package(path, {});
        ASSERT_TRUE(checked) << checked.error();
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        std::string changed = text;
        // Exchanging the first letters gives eGk= and aQ==, both valid Base64, so the text is as
        // long as before and would pass a check of its own; it just isn't the one that was
        // checked.
        std::swap(changed[changed.find("aGk=")], changed[changed.find("eQ==")]);
        // Opened for reading and writing, the file is kept and written over from the start; opened
        // for writing alone it would be truncated. The longer form adds a blank after the package.
        // The temporary stream closes with the statement, before the times are set back.
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << (same_length ? changed : text + " ");
        if (time_put_back) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        const fs::path parent = files() / what;
        fs::create_directories(parent);
        EXPECT_EQ(restore_project_package(*checked, parent, "Case", {}).error(), kPackageChanged) << what;
        EXPECT_TRUE(fs::is_empty(parent)) << what;
    }
}

TEST_F(HostilePackageTest, RefusesARestoreWhosePathsWouldGrowTooLongBelowTheChosenFolder) {
    // A relative path that the check takes, below a folder whose own path is long already.
    const std::string name(200, 'n');
    // The second entry keeps the common folder at /c. Without it the long folder would itself be
    // common and dropped; with it the first entry keeps 200 + 1 + 200 = 401 bytes of relative
    // path.
    auto checked = check_project_package(
        package(package_text(R"([{"nodeId":1,"path":"/c/)" + name + "/" + name + R"(","contentBase64":"aGk="},)"
                             R"({"nodeId":2,"path":"/c/x.txt","contentBase64":"aGk="}])")),
        {});
    ASSERT_TRUE(checked) << checked.error();
    // Growing by 201 bytes a step, the folder ends between 3,700 and 3,900 bytes, short enough to
    // be created. Case and the relative path add 1 + 4 + 1 + 401 = 407, which takes even 3,700 to
    // 4,107, past the 4,095 a path may have.
    fs::path parent = files();
    while (parent.native().size() < 3700) parent /= name;
    fs::create_directories(parent);
    auto refused = restore_project_package(*checked, parent, "Case", {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The restored paths would be too long below " + parent.string());
    EXPECT_TRUE(fs::is_empty(parent));
    // The same result of the check serves again below a shorter folder: a refusal for length
    // doesn't use it up.
    EXPECT_TRUE(restore_project_package(*checked, restore_folder(), "Case", {}));
}

}  // namespace
}  // namespace quillory::app::testing

namespace quillory::app::testing {
namespace {

// The packages that made the check hold gigabytes, each checked in a child process that may take no
// more than 256 MiB of address space beyond what it has: each is refused or checked, and the process
// ends normally (an allocation that failed would end it with an exception).
TEST_F(HostilePackageTest, ChecksPackagesOfOneHugeNameOrMillionsOfEntriesInBoundedMemory) {
    const std::string head = R"({"version":1,"project":{"name":"H"},"nodes":[],"relationships":[],"files":[)";
    const struct {
        const char* what;
        std::string head;
        std::string unit;
        std::size_t count;  // of `unit`
        std::string tail;
        std::string_view refusal;  // none: checked, with the units' entries kept as one
        // How many entries the plan may hold after the units were read. Repeats of one name add
        // nothing and are kept as one; entries marked missing restore nothing, so 0 is expected
        // there.
        std::size_t kept = 1;
    } cases[] = {
        {"30 MB of objects in one node id", head + R"({"nodeId":[)", "{}", 10000000, "]}]}", kInvalidPackage},
        {"99 MB of objects in one node id", head + R"({"nodeId":[)", "{}", 33000000, "]}]}", kInvalidPackage},
        {"ten million empty entries", head, "{}", 10000000, "]}", {}},
        // The same name as a folder and as an empty file, over and over: two entries say it all.
        {"99 MB of a folder and an empty file of one name", head, R"({"isDir":true},{})", 5500000, "]}", kInvalidPackage},
        {"99 MB of entries for one card", head, R"({"nodeId":0})", 7600000, "]}", {}},
        {"99 MB of entries gone when the package was made", head, R"({"missing":true})", 5800000, "]}", {}, 0},
    };
    constexpr rlim_t kHeadroom = rlim_t{256} << 20;
    for (const auto& [what, head_text, unit, count, tail, refusal, kept] : cases) {
        const fs::path path = files() / "hostile.quillory";
        write_repeated(path, head_text, unit, count, tail);
        const int code = run_in_child([&, refusal = refusal, count = count, kept = kept] {
            // Measured and set in the child, so the parent keeps its own limit. The size in use is
            // added because RLIMIT_AS counts the whole address space, with the program and its
            // libraries, and not just what is allocated from now on.
            const rlimit limit{address_space_in_use() + kHeadroom, address_space_in_use() + kHeadroom};
            // 3 means that the limit could not be set, in which case a pass would prove nothing
            // about memory.
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
            // Nothing may leave the child: the test's own handler would go on running in it.
            try {
                auto checked = check_project_package(path, {});
                if (!refusal.empty()) ::_exit(!checked && checked.error() == refusal ? 0 : 1);
                // Every entry restores what the first did, or nothing: all are counted, that few kept.
                ::_exit(checked && checked->plan.entries.size() == kept && checked->plan.entry_count == count ? 0 : 2);
            } catch (...) {
                ::_exit(4);
            }
        });
        EXPECT_EQ(code, 0) << what << " (1: not refused, 2: not checked as it stands, 4: out of memory or another "
                                      "exception, -1: the process died)";
        fs::remove(path);
    }
}

TEST_F(HostilePackageTest, RefusesAPackageWhoseFileListOutgrowsTheBudgetInBoundedMemory) {
    // Entries of cards of their own each restore a file: past the budget the package is refused.
    const struct {
        // Numbers from 0 upwards give each entry a name of its own, file-0, file-1 and so on, so
        // nothing can be folded into one as in the test before. A million must still be taken;
        // four million must be refused with the message for size, not the one for an invalid
        // package.
        std::size_t entries;
        bool refused;
    } cases[] = {{1000000, false}, {4000000, true}};
    constexpr rlim_t kHeadroom = rlim_t{256} << 20;
    for (const auto& [entries, refused] : cases) {
        const fs::path path = files() / "many.quillory";
        {
            std::ofstream out(path, std::ios::binary);
            out << R"({"version":1,"project":{"name":"H"},"nodes":[],"relationships":[],"files":[)";
            std::string block;
            for (std::size_t i = 0; i < entries; ++i) {
                // Collected to a little over 1 MiB before each write, so the test's own memory
                // stays small; the remainder goes out with the tail. The stream's scope ends
                // before the child starts, so the child finds the file complete.
                block += (i == 0 ? "" : ",") + std::string(R"({"nodeId":)") + std::to_string(i) + "}";
                if (block.size() > (1u << 20)) {
                    out << block;
                    block.clear();
                }
            }
            out << block << "]}";
        }
        const int code = run_in_child([&, entries = entries, refused = refused] {
            const rlimit limit{address_space_in_use() + kHeadroom, address_space_in_use() + kHeadroom};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
            try {
                auto checked = check_project_package(path, {});
                if (refused) ::_exit(!checked && checked.error() == kPackageTooLarge ? 0 : 1);
                ::_exit(checked && checked->plan.entries.size() == entries ? 0 : 2);
            } catch (...) {
                ::_exit(4);
            }
        });
        EXPECT_EQ(code, 0) << entries << " entries (1: not refused for its size, 2: not checked, 4: out of memory)";
        fs::remove(path);
    }
}

TEST_F(HostilePackageTest, NamesStopAtTheLengthAPathMayHave) {
    const std::string segment(255, 's');
    // 255 bytes and then fifteen times a slash with 255 more: 255 + 15 * 256 = 4,095.
    std::string longest = segment;  // 4,095 bytes: sixteen names of 255
    for (int i = 1; i < 16; ++i) longest += "/" + segment;
    ASSERT_EQ(longest.size(), 4095u);
    // The limit holds for the name made from the entry. "file-" takes five bytes, so 4,090 of a
    // node id fit, and dropping five from the front also keeps the first segment at 255. Each {}
    // in an id array becomes [object Object], 15 characters: 301 of them with 300 commas and the
    // prefix make 4,820, unless a path names the entry and the id isn't needed for it.
    const struct {
        const char* what;
        std::string entry;
        bool restored;
    } cases[] = {
        {"a file name of 4,095 bytes", R"({"fileName":")" + longest + R"("})", true},
        {"a file name one byte longer", R"({"fileName":")" + longest + R"(x"})", false},
        {"a file name long only in its separators", R"({"fileName":"a)" + std::string(100000, '/') + R"(b"})", true},
        {"a node id of 4,090 bytes", R"({"nodeId":")" + longest.substr(5) + R"("})", true},
        {"a node id one byte longer", R"({"nodeId":")" + longest.substr(4) + R"("})", false},
        {"a node id array that grows past it", R"({"nodeId":[)" + repeated("{},", 300) + R"({}]})", false},
        {"a node id array long only where a path names the entry",
         R"({"nodeId":[)" + repeated("{},", 300) + R"({}],"path":"/c/kept.txt"})", true},
        {"a recorded path of 32,767 bytes", R"({"path":"/)" + repeated("d/", 16383) + R"(x"})", true},
        {"a recorded path past 32,767 bytes", R"({"path":"/)" + repeated("d/", 16384) + R"(x"})", false},
        {"a recorded path with .. in its common folder", R"({"path":"/c/../d/x.txt"})", false},
    };
    for (const auto& [what, entry, restored] : cases) {
        auto checked = check_project_package(package(package_text("[" + entry + "]")), {});
        if (!restored) {
            EXPECT_EQ(checked.error(), kInvalidPackage) << what;
            continue;
        }
        ASSERT_TRUE(checked) << what << ": " << checked.error();
        ASSERT_EQ(checked->plan.entries.size(), 1u) << what;
        // Measured on the path in the plan, not on the text in the package: 100,000 slashes
        // between a and b, or a long recorded path whose folders are all common, come down to a
        // short one.
        EXPECT_LE(checked->plan.entries[0].path().size(), kMaxRelativePath) << what;
    }
}

}  // namespace
}  // namespace quillory::app::testing
