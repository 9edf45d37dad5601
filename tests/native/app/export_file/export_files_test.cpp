/*
 * Exercises a set of numbered export files that live in a temporary folder without a visible name.
 * Base64 text is decoded into a file, one file can be appended to another as bytes or as Base64,
 * and a save copies the contents to a real path. Since the open files cannot be read by name, the
 * tests look at them through such a save. Two limits run through the later tests, a ceiling on the
 * bytes of the whole set and a reserve of free disk space, and a refused append must leave both
 * the files and the total as they were.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

#include "app/export_file/export_files.hpp"
#include "app/package_import/base64_test_text.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;
using Form = ExportFiles::AppendForm;

// Standard padded Base64, written here apart from the encoder under test.
std::string reference_base64(const std::string& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // `at` is below the size here, so `count` is 1 to 3, and under 3 in the last group alone.
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        // Missing bytes become zero bits. The cast matters where char is signed: without it a byte
        // such as 0xFF would be widened to a negative number and overwrite the bytes already in
        // `group`.
        for (std::size_t i = 0; i < 3; ++i) group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0);
        // `count` bytes fill `count` + 1 characters and the rest is padding. For "f" the group is
        // 0x660000, whose first two sixes of bits are 25 and 32, so the text is "Zg==".
        for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return text;
}

// Bytes of every value, in no simple pattern.
std::string sample_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The same size and seed give the same bytes on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits by design of the type.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of a generator of this kind repeat after a
        // short cycle.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A file that cannot be opened reads as an empty string, so an expected empty result does not
// prove that the file exists.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test its own new folder with two parts: `temp` for the export files themselves and
// `saved` for what is written out. Keeping them apart lets a test check either one for leftovers.
class ExportFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillory-export-files-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in `pattern`, so `root_` can be set
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(temp());
        fs::create_directory(saved());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path temp() const { return root_ / "temp"; }
    fs::path saved() const { return root_ / "saved"; }

    // The bytes of export file `id`, through a save.
    std::string contents(ExportFiles& files, std::int64_t id) {
        // Each call overwrites the same file and leaves it in `saved()`. A test that counts the
        // entries there has to count before it calls this.
        const fs::path out = saved() / "contents.bin";
        const auto answer = files.save(id, out);
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded here and the test goes on.
        EXPECT_TRUE(answer) << answer.error();
        return read_whole(out);
    }

    // Files with a ceiling of `total` bytes and `reserve` bytes kept free of what `free` says is free.
    ExportFiles limited(std::uint64_t total, std::uint64_t reserve, const std::uint64_t& free) {
        // The measuring function keeps a reference to the caller's `free`. A test can change that
        // variable between appends, and it must outlive the returned object.
        return ExportFiles(temp(), ExportFile::Naming::unnamed_where_possible,
                           {total, reserve, [&free](const fs::path&) -> std::expected<std::uint64_t, int> { return free; }});
    }

    fs::path root_;
};

// The message of a refused call; a call that succeeded shows as such.
template <class T>
std::string failure_of(const std::expected<T, std::string>& answer) {
    // Reading error() of a std::expected that holds a value is undefined, so success gets a text
    // of its own and the comparison fails plainly.
    return answer ? std::string("(succeeded)") : answer.error();
}

std::string too_large(std::uint64_t total) {
    return "The export is too large: its files may hold at most " + std::to_string(total) + " bytes in all";
}

TEST_F(ExportFilesTest, AppendsBase64PiecesAndWholeFilesAsBytesOrAsBase64) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Piece sizes that leave one or two bytes over a group of three, and files longer than a block of
    // the encoding whose length is no multiple of three.
    const std::vector<std::vector<std::size_t>> cases = {
        {},          {0},         {1},           {2},           {3},
        {1, 2, 4},   {5, 7, 11},  {2, 0, 2},     {kMiB + 1, 2}, {kMiB, kMiB / 2 + 1, 1},
    };
    ExportFiles files(temp());
    for (const auto& pieces : cases) {
        for (const Form form : {Form::bytes, Form::base64}) {
            SCOPED_TRACE(::testing::PrintToString(pieces) + (form == Form::base64 ? " as Base64" : " as bytes"));
            const auto from = files.open();
            const auto into = files.open();
            ASSERT_TRUE(from && into);
            std::string whole;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // The seed differs from piece to piece within a case. The two 2-byte pieces of {2,
                // 0, 2} get seeds 21 and 23, so pieces stored in the wrong order would show.
                const std::string piece = sample_bytes(pieces[i], static_cast<unsigned>(i + 7 * pieces.size()));
                whole += piece;
                const auto size = files.append_base64(*from, encoded(piece));
                ASSERT_TRUE(size) << size.error();
                // The answer is the size of the whole file after the append, not the bytes added:
                // {1, 2, 4} answers 1, 3 and 7.
                EXPECT_EQ(*size, whole.size());
            }
            // Whatever `into` held before stays in front.
            const std::string head = "head:";
            ASSERT_EQ(files.append_base64(*into, encoded(head)), head.size());
            // The Base64 is that of the joined pieces, not of each piece. For {1, 2, 4} the 7
            // bytes become 12 characters with padding at the very end, and `into` then holds 5 +
            // 12 = 17 bytes.
            const std::string expected = head + (form == Form::base64 ? reference_base64(whole) : whole);
            const auto size = files.append_file(*into, *from, form);
            ASSERT_TRUE(size) << size.error();
            EXPECT_EQ(*size, expected.size());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing contents that can run to
            // megabytes.
            EXPECT_TRUE(contents(files, *into) == expected);
            // `from` itself is unchanged.
            EXPECT_TRUE(contents(files, *from) == whole);
            // Ten cases in two forms open 40 files in all, while 16 may be open at once, so both
            // must go before the next round.
            ASSERT_TRUE(files.discard(*from));
            ASSERT_TRUE(files.discard(*into));
        }
    }
}

TEST_F(ExportFilesTest, EncodesTheStandardTestVectors) {
    // The text goes in through the decoder and comes back out through the encoder, so both are
    // held to fixed strings. The last row covers bytes above 0x7F and the "/" of the alphabet.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    ExportFiles files(temp());
    for (const auto& [bytes, text] : vectors) {
        const auto from = files.open();
        const auto into = files.open();
        ASSERT_TRUE(from && into);
        ASSERT_TRUE(files.append_base64(*from, text));
        EXPECT_EQ(files.append_file(*into, *from, Form::base64), text.size()) << bytes;
        EXPECT_EQ(contents(files, *into), text);
        EXPECT_EQ(contents(files, *from), bytes);
        ASSERT_TRUE(files.discard(*from) && files.discard(*into));
    }
}

TEST_F(ExportFilesTest, LeavesNoNameInTheTemporaryFolderEitherWay) {
    for (const auto naming : {ExportFile::Naming::unnamed_where_possible, ExportFile::Naming::named_then_unlinked}) {
        ExportFiles files(temp(), naming);
        const auto id = files.open();
        ASSERT_TRUE(id) << id.error();
        ASSERT_TRUE(files.append_base64(*id, encoded("kept without a name")));
        // The file is still open and holds bytes at this point, yet the folder lists nothing.
        EXPECT_TRUE(fs::is_empty(temp()));
        EXPECT_EQ(contents(files, *id), "kept without a name");
    }
    // rfind with position 0 matches at the start alone, so this asks whether the message begins
    // with the text; the folder and the reason after it are left open. It also shows that a
    // missing folder is reported by open().
    EXPECT_EQ(ExportFiles(root_ / "missing").open().error().rfind("failed to make an export file in ", 0), 0u);
}

TEST_F(ExportFilesTest, SaveReplacesAnExistingFileWithTheWholeContentsAndKeepsTheFileOpen) {
    const fs::path target = saved() / "Board.png";
    std::ofstream(target, std::ios::binary) << "an older export that is longer than the new one";
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    const std::string first = sample_bytes(3 * (std::size_t{1} << 20) + 5, 1);  // more than one copy block
    ASSERT_TRUE(files.append_base64(*id, encoded(first)));
    ASSERT_TRUE(files.save(*id, target));
    EXPECT_TRUE(read_whole(target) == first);
    // Nothing of the work is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(saved()), fs::directory_iterator()), 1);

    // Still open: more can be appended and saved again.
    ASSERT_TRUE(files.append_base64(*id, encoded("tail")));
    // The second save must again start from the first byte, although an earlier save and an append
    // have used the file in between.
    ASSERT_TRUE(files.save(*id, target));
    EXPECT_TRUE(read_whole(target) == first + "tail");
    EXPECT_EQ(files.open_count(), 1u);

    // The first row has no parent folder to write into. In the second, appending an empty name
    // leaves a path that ends in a slash and so names no file.
    const struct {
        fs::path target;
        std::string message;
    } refused[] = {
        {saved() / "no-such-folder" / "x.png", "failed to write " + (saved() / "no-such-folder" / "x.png").string() +
                                                   ": No such file or directory"},
        {saved() / "", "failed to write " + (saved() / "").string() + ": not a file path"},
    };
    for (const auto& c : refused) {
        const auto answer = files.save(*id, c.target);
        ASSERT_FALSE(answer) << c.target;
        EXPECT_EQ(answer.error(), c.message);
    }
    // Neither refused save touched the target written before.
    EXPECT_TRUE(read_whole(target) == first + "tail");
}

TEST_F(ExportFilesTest, RefusesBadBase64WithoutChangingTheFile) {
    std::string late_fault = encoded(sample_bytes(600'000, 3));  // longer than a decoding block
    // 600,000 bytes encode to 800,000 characters and the fault sits at 799,990, so earlier blocks
    // decode well before it is met. None of their bytes may stay in the file.
    late_fault[late_fault.size() - 10] = '!';
    // In order: two wrong lengths, extra padding, padding inside a group, text after padding, a
    // line break, leftover bits that are not zero, and a character of the URL alphabet. "Zh=="
    // would decode to "f" like "Zg==", but standard Base64 has just one spelling for it.
    const std::string refused[] = {"A", "Zm9", "Zm9v=", "Zm=v", "Zg==Zg==", "Zm9v\n", "Zh==", "Zm-v", late_fault};
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    ASSERT_EQ(files.append_base64(*id, "Zm9v"), 3u);
    for (const auto& text : refused) {
        const auto answer = files.append_base64(*id, text);
        ASSERT_FALSE(answer) << text.substr(0, 16);
        EXPECT_EQ(answer.error(), "The data to append is not standard Base64");
    }
    // 3 + 3 = 6 comes out only if the refused texts added nothing.
    EXPECT_EQ(files.append_base64(*id, "YmFy"), 6u);
    EXPECT_EQ(contents(files, *id), "foobar");
}

TEST_F(ExportFilesTest, RefusesUnknownNumbersAndAFileAppendedToItself) {
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    // A number that was once given out and then discarded, which must be refused just like one
    // that never existed.
    const std::int64_t gone = *files.open();
    ASSERT_TRUE(files.discard(gone));
    const std::string unknown = "No export file " + std::to_string(gone);
    EXPECT_EQ(files.append_base64(gone, "Zm9v").error(), unknown);
    EXPECT_EQ(files.append_file(gone, *id, Form::bytes).error(), unknown);
    EXPECT_EQ(files.append_file(*id, gone, Form::base64).error(), unknown);
    EXPECT_EQ(files.save(gone, saved() / "x.png").error(), unknown);
    EXPECT_EQ(files.discard(gone).error(), unknown);
    // The number is checked even when there is nothing to append.
    EXPECT_EQ(files.append_base64(-1, "").error(), "No export file -1");
    // The refused save above must not have created its target.
    EXPECT_FALSE(fs::exists(saved() / "x.png"));

    ASSERT_TRUE(files.append_base64(*id, "Zm9v"));
    for (const Form form : {Form::bytes, Form::base64}) {
        EXPECT_EQ(files.append_file(*id, *id, form).error(), "An export file cannot be appended to itself");
    }
    EXPECT_EQ(contents(files, *id), "foo");
}

TEST_F(ExportFilesTest, HoldsSixteenFilesAtOnce) {
    ExportFiles files(temp());
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < ExportFiles::kMaxOpen; ++i) {
        const auto id = files.open();
        ASSERT_TRUE(id) << i << ": " << id.error();
        ids.push_back(*id);
    }
    EXPECT_EQ(ExportFiles::kMaxOpen, 16u);
    EXPECT_EQ(files.open().error(), "Too many export files are open");
    // Frees exactly one place: the next open succeeds and the one after it is refused again.
    ASSERT_TRUE(files.discard(ids[5]));
    const auto again = files.open();
    ASSERT_TRUE(again) << again.error();
    // A number is never given twice, so a late call on a discarded file cannot reach a new one.
    EXPECT_EQ(std::ranges::find(ids, *again), ids.end());
    EXPECT_EQ(files.open().error(), "Too many export files are open");
    EXPECT_EQ(files.open_count(), 16u);
}

TEST_F(ExportFilesTest, FilesCopiedIntoEachOtherInTurnStopAtTheCeilingUnchanged) {
    constexpr std::uint64_t kTotal = 1 << 20;
    // With this much free space and a reserve of 0, the ceiling is the one limit that can refuse
    // an append.
    const std::uint64_t free = std::numeric_limits<std::uint64_t>::max();
    for (const Form form : {Form::bytes, Form::base64}) {
        SCOPED_TRACE(form == Form::base64 ? "as Base64" : "as bytes");
        auto files = limited(kTotal, 0, free);
        const auto a = files.open();
        const auto b = files.open();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(files.append_base64(*a, encoded(sample_bytes(999, 1))), 999u);
        std::int64_t into = *b;
        std::int64_t from = *a;
        std::string refused;
        // Each file takes in the other in turn, so the sizes grow like Fibonacci numbers. As bytes
        // the totals run 1998, 2997, 4995 and reach 986,013 in round fourteen; the next would make
        // 1,595,403, past 1,048,576. The 64 merely ends the loop if no refusal comes. The swap
        // also runs after the refused round, so `into` and `from` have traded places below.
        for (int round = 0; round < 64 && refused.empty(); ++round, std::swap(into, from)) {
            const auto sizes = std::pair(contents(files, into).size(), contents(files, from).size());
            const auto grown = files.append_file(into, from, form);
            if (grown) {
                EXPECT_LE(files.total_bytes(), kTotal);
                continue;
            }
            refused = grown.error();
            // The refused append wrote nothing.
            EXPECT_EQ(std::pair(contents(files, into).size(), contents(files, from).size()), sizes);
            EXPECT_EQ(files.total_bytes(), sizes.first + sizes.second);
            // Each started group of three bytes makes four characters, so 999 bytes grow the file
            // by (999 + 2) / 3 * 4 = 1332.
            const std::uint64_t growth = form == Form::base64 ? (sizes.second + 2) / 3 * 4 : sizes.second;
            // The refusal must have been needed: with the append the total would have passed the
            // ceiling.
            EXPECT_GT(files.total_bytes() + growth, kTotal);
        }
        EXPECT_EQ(refused, too_large(kTotal));
        // A discard gives its bytes back.
        const std::uint64_t kept = contents(files, from).size();
        ASSERT_TRUE(files.discard(into));
        EXPECT_EQ(files.total_bytes(), kept);
        const auto fresh = files.open();
        ASSERT_TRUE(fresh);
        // Fits only because of the discard. As bytes, `from` holds 376,623 here: on top of the old
        // total of 986,013 that is too much, but twice 376,623 is within the ceiling.
        EXPECT_EQ(files.append_file(*fresh, from, Form::bytes), kept);
    }
}

TEST_F(ExportFilesTest, AppendsFillTheCeilingToTheByteAndNotOneByteMore) {
    const std::uint64_t free = std::numeric_limits<std::uint64_t>::max();
    auto files = limited(16, 0, free);
    const auto a = files.open();
    const auto b = files.open();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(files.append_base64(*a, "Zm9vYmFy"), 6u);
    EXPECT_EQ(failure_of(files.append_base64(*b, encoded("0123456789a"))), too_large(16));  // 6 + 11
    EXPECT_EQ(files.append_base64(*b, "Zm9vYmE="), 5u);
    EXPECT_EQ(failure_of(files.append_file(*b, *a, Form::base64)), too_large(16));  // 11 + 8
    EXPECT_EQ(files.append_base64(*b, "Zm9vYmE="), 10u);                     // 16 in all
    EXPECT_EQ(files.total_bytes(), 16u);
    EXPECT_EQ(failure_of(files.append_base64(*a, "Zg==")), too_large(16));
    // An empty append needs no room, so it succeeds even with the ceiling reached.
    EXPECT_EQ(files.append_base64(*a, ""), 6u);
    // Refused Base64 takes nothing of the room.
    ASSERT_TRUE(files.discard(*b));
    // The first group, "Zm9v", is good and 10 bytes of room are left, so the fault alone decides.
    // The total below shows that nothing stays counted for it.
    EXPECT_EQ(failure_of(files.append_base64(*a, "Zm9v!mFy")), "The data to append is not standard Base64");
    EXPECT_EQ(files.total_bytes(), 6u);
    // 6 + 6 bytes would fit under 16, so the refusal comes from the file being its own source.
    EXPECT_EQ(failure_of(files.append_file(*a, *a, Form::bytes)), "An export file cannot be appended to itself");
    EXPECT_EQ(contents(files, *a), "foobar");
}

TEST_F(ExportFilesTest, AnAppendLeavesTheReserveFreeInTheTemporaryFolder) {
    constexpr std::uint64_t kReserve = 1000;
    const std::uint64_t total = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t free = 0;
    auto files = limited(total, kReserve, free);
    const auto id = files.open();
    ASSERT_TRUE(id);
    const std::string no_room = "Not enough free space in " + temp().string() + " for the export: 1000 bytes there must stay free";
    // What stays free after the append is what counts: 1005 - 6 = 999 is refused and 1006 - 6 =
    // 1000 is just enough. The rows below 1000 also show that a shortage does not wrap around in
    // the unsigned arithmetic.
    const struct {
        std::uint64_t free;
        bool appended;
    } cases[] = {{0, false}, {kReserve - 1, false}, {kReserve, false}, {kReserve + 5, false}, {kReserve + 6, true}, {1 << 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free);
        // Reaches `files` through the reference its measuring function holds.
        free = c.free;
        const auto before = files.total_bytes();
        const auto appended = files.append_base64(*id, "Zm9vYmFy");  // 6 bytes
        if (c.appended) {
            EXPECT_EQ(appended, before + 6);
        } else {
            EXPECT_EQ(failure_of(appended), no_room);
            EXPECT_EQ(files.total_bytes(), before);
        }
    }
    // Measured by the system unless given: no file system keeps this much free.
    ExportFiles measured(temp(), ExportFile::Naming::unnamed_where_possible, {total, std::numeric_limits<std::uint64_t>::max() / 2, {}});
    const auto other = measured.open();
    ASSERT_TRUE(other);
    EXPECT_EQ(failure_of(measured.append_base64(*other, "Zm9v")),
              "Not enough free space in " + temp().string() + " for the export: " +
                  std::to_string(std::numeric_limits<std::uint64_t>::max() / 2) + " bytes there must stay free");
    // Even with a reserve that cannot be met, appending nothing is allowed.
    EXPECT_EQ(measured.append_base64(*other, ""), 0u);
    // Comes last, since the checks above measure this folder. A missing folder must give the
    // system's error number rather than a size of 0.
    fs::remove_all(temp());
    EXPECT_EQ(available_bytes(temp()).error(), ENOENT);
    EXPECT_GT(*available_bytes(root_), 0u);
}

TEST_F(ExportFilesTest, AppendsAtWorkTogetherNeverPassTheCeiling) {
    constexpr std::uint64_t kTotal = 3 << 20;
    const std::uint64_t free = std::numeric_limits<std::uint64_t>::max();
    auto files = limited(kTotal, 0, free);
    // Eight writers with eight rounds of 99,999 bytes ask for 6,399,936 bytes, about twice the
    // ceiling of 3,145,728, before any file is copied. Some append is therefore refused however
    // the threads interleave.
    const std::string piece = encoded(sample_bytes(99'999, 5));
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(*files.open());
    std::vector<std::thread> writers;
    // Each writer counts in its own element and the vector keeps its size, so the counters need no
    // lock.
    std::vector<std::uint64_t> refusals(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // `i` is copied because the loop goes on changing it; the rest is shared by reference and
        // stays alive until the joins below.
        writers.emplace_back([&, i] {
            for (int round = 0; round < 8; ++round) {
                if (!files.append_base64(ids[i], piece)) ++refusals[i];
                // The last writer appends to the first file, so the copies form a ring in which a
                // file is read by one thread while others write to it.
                if (!files.append_file(ids[(i + 1) % ids.size()], ids[i], Form::base64)) ++refusals[i];
            }
        });
    }
    for (auto& writer : writers) writer.join();
    std::uint64_t sizes = 0;
    for (const auto id : ids) sizes += contents(files, id).size();
    // Holds only if no append was counted twice and no refused one stayed in the total.
    EXPECT_EQ(files.total_bytes(), sizes);
    EXPECT_LE(sizes, kTotal);
    EXPECT_GT(std::accumulate(refusals.begin(), refusals.end(), std::uint64_t{0}), 0u);
}

TEST_F(ExportFilesTest, DiscardAllClosesEveryFileAndFreesItsRoomForANewSet) {
    const std::uint64_t free = std::numeric_limits<std::uint64_t>::max();
    auto files = limited(200, 0, free);
    std::vector<std::int64_t> old;
    for (std::size_t i = 0; i < ExportFiles::kMaxOpen; ++i) old.push_back(*files.open());
    // 60 + 60 = 120 of the 200 bytes are used, so the 200-byte append further down succeeds only
    // if discard_all gives all of them back.
    ASSERT_EQ(files.append_base64(old[0], encoded(std::string(60, 'x'))), 60u);
    ASSERT_EQ(files.append_file(old[1], old[0], Form::bytes), 60u);
    EXPECT_EQ(failure_of(files.open()), "Too many export files are open");

    files.discard_all();
    EXPECT_EQ(files.open_count(), 0u);
    EXPECT_EQ(files.total_bytes(), 0u);
    for (const auto id : old) EXPECT_EQ(failure_of(files.append_base64(id, "")), "No export file " + std::to_string(id));
    EXPECT_EQ(failure_of(files.discard(old[0])), "No export file " + std::to_string(old[0]));
    files.discard_all();  // none left: nothing to do

    std::vector<std::int64_t> fresh;
    for (std::size_t i = 0; i < ExportFiles::kMaxOpen; ++i) {
        const auto id = files.open();
        ASSERT_TRUE(id) << id.error();
        // The full set of 16 is open again, yet none of the old numbers returns, so a late call
        // with an old number cannot reach a new file.
        EXPECT_EQ(std::ranges::find(old, *id), old.end());
        fresh.push_back(*id);
    }
    // The whole room is the new set's.
    EXPECT_EQ(files.append_base64(fresh[0], encoded(std::string(200, 'y'))), 200u);
    // Another set gives none of these numbers either.
    ExportFiles other(temp());
    const auto id = other.open();
    ASSERT_TRUE(id);
    EXPECT_EQ(std::ranges::find(old, *id), old.end());
    EXPECT_EQ(std::ranges::find(fresh, *id), fresh.end());
    // The number is open in `files`, but `other` does not know it: a number is good only in the
    // set that gave it.
    EXPECT_EQ(failure_of(other.append_base64(fresh[0], "")), "No export file " + std::to_string(fresh[0]));
}

}  // namespace
}  // namespace quillory::app
