// A story document read from a file hands its text's pages back as its scenes are
// read, and still reports every problem as reading the same text from memory does:
// the same file, line, column and pointer, whatever part was handed back.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../CaseNames.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryDocumentFile.h"
#include "scheme/StoryGenerator.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic::Settings;
using Stories::Scheme::SchemeError;
using Stories::Scheme::SchemeReader;
using Stories::Scheme::StoryDocumentFile;

// Takes any transition kind and ignores its payload, so a problem these tests see comes from the
// text of the document and not from a refused transition.
class AnyTransitions final : public GameNodeTransitionCreator {
protected:
    std::unique_ptr<IGameNodeTransition> DoCreate(
        std::string_view, const Stories::Scheme::JsonValue&) const override {
        struct Never final : IGameNodeTransition {
            bool Match() override { return false; }
        };
        return std::make_unique<Never>();
    }
};

// About 800 kB in 15 scenes: most of its pages lie in scenes read before the last.
const std::string& Generated() {
    // Built on the first call and then shared by the tests of the process. The reference is to a
    // const string, so a test that needs a changed document copies it first, as LateFaults does.
    static const std::string text = [] {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = 3000;
        options.seed = 5;
        return Stories::Scheme::GenerateStoryDocument(options);
    }();
    return text;
}

class DocumentFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name keeps
        // the tests of one process apart. The name of a parameterized test holds a slash, so the
        // path may gain a level, which is why create_directories is used.
        _dir = fs::temp_directory_path() /
               ("stories_document_file_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string Write(const std::string& text) {
        const std::string path = (_dir / "story.json").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before a caller opens it. A second call in one test overwrites the
        // same story.json.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path _dir;
    const AnyTransitions _transitions{};
};

// How many of the pages of the text are resident.
std::size_t ResidentPages(const StoryDocumentFile& file) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up, so that a partly filled last page counts: 10000 bytes with pages of 4096 give
    // 14095 / 4096 = 3. mincore fills one byte per page, hence the size of the vector.
    const std::size_t pages = (file.Text().size() + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    // On failure every page counts as resident. The tests ask for a low count, so a failed query
    // makes them fail instead of passing unnoticed.
    if (mincore(const_cast<char*>(file.Text().data()), pages * page, resident.data()) != 0) {
        return pages;
    }
    std::size_t count = 0;
    for (unsigned char r : resident) {
        // Only the lowest bit of each byte says whether the page is resident; the other bits are
        // reserved.
        count += r & 1;
    }
    return count;
}

TEST_F(DocumentFileTest, ReadsAsTheTextDoesAndHandsBackThePagesOfItsScenes) {
    const std::string path = Write(Generated());
    auto file = StoryDocumentFile::Open(path);
    ASSERT_NE(file, nullptr);
    // Comparing the whole text also touches each of its pages, so the count taken next is that of
    // a fully loaded text. Without this the later drop to a quarter would have no sound starting
    // point.
    ASSERT_EQ(std::string_view(file->Text().data(), file->Text().size()), Generated());
    const std::size_t pagesBefore = ResidentPages(*file);

    auto fromFile = SchemeReader::Read(*file, path);
    // Both reads get the same path, so their messages can be compared word for word.
    auto fromText = SchemeReader::Read(simdjson::padded_string(Generated()), path);
    const std::size_t size = Generated().size();
    // If the 15 scenes were equally long, all but the last would make up about 93% of the text, so
    // three quarters leaves room for uneven scenes and for partly used pages.
    EXPECT_GT(file->ReleasedBytes(), size * 3 / 4);
    // With 4096-byte pages, 800 kB is about 195 pages, so fewer than 48 may remain.
    EXPECT_LT(ResidentPages(*file), pagesBefore / 4);

    auto checkedFile = Stories::Scheme::ValidateGameSettings(*fromFile, *file, path, _transitions);
    auto checkedText =
        Stories::Scheme::ValidateGameSettings(*fromText, Generated(), path, _transitions);
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(checkedFile.Ok()) << checkedFile.errors.front();
    ASSERT_EQ(checkedFile.valid.size(), 1u);
    EXPECT_EQ(Stories::Scheme::FormatSummary(checkedFile.valid[0]),
              Stories::Scheme::FormatSummary(checkedText.valid[0]));
    // A valid document's text is not read again.
    EXPECT_LT(ResidentPages(*file), pagesBefore / 4);

    // The records are the same, down to a node late in the document.
    for (const char* id : {"n0", "n1500", "n2998"}) {
        // GetFurther walks from the story's entry node to the named one, so equal descriptions
        // also cover what is gathered on the way there.
        ResumePoint a =
            fromFile->StoriesData().First().second->Story().StoryGameNode().GetFurther(id);
        ResumePoint b =
            fromText->StoriesData().First().second->Story().StoryGameNode().GetFurther(id);
        EXPECT_EQ(Stories::Scheme::DescribeNode(a, GameNodeFlags::Undefined),
                  Stories::Scheme::DescribeNode(b, GameNodeFlags::Undefined))
            << id;
    }
}

// A change near the end of the generated document: `find` (its last occurrence)
// becomes `replace`.
struct LateFault {
    const char* name;
    // Must occur in the generated text, or the test stops at its first assertion.
    const char* find;
    const char* replace;
    bool hasPointer;  // a syntax error outside any value read has none
};

// DocumentFileTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LateFaults : public DocumentFileTest, public ::testing::WithParamInterface<LateFault> {};

TEST_P(LateFaults, AreReportedAsFromTheTextWithTheirPlaces) {
    std::string text = Generated();
    // The last occurrence is taken so that many scenes have already been read, and their pages
    // handed back, when the fault is met.
    const std::size_t at = text.rfind(GetParam().find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string_view(GetParam().find).size(), GetParam().replace);
    const std::string path = Write(text);
    auto file = StoryDocumentFile::Open(path);
    ASSERT_NE(file, nullptr);

    // A fault may surface as an exception while reading or as an entry in the validation's list.
    // Both end up in one vector, so a single comparison serves every case; a thrown error gives
    // exactly one line.
    auto readAndCheck = [&](auto read, auto validate) {
        std::vector<std::string> problems;
        try {
            auto settings = read();
            problems = validate(*settings).errors;
        } catch (const SchemeError& e) {
            problems.push_back(e.what());
        }
        return problems;
    };
    const simdjson::padded_string padded(text);
    const auto expected =
        readAndCheck([&] { return SchemeReader::Read(padded, path); },
                     [&](GameSettings& s) {
                         return Stories::Scheme::ValidateGameSettings(s, text, path, _transitions);
                     });
    const auto found =
        readAndCheck([&] { return SchemeReader::Read(*file, path); },
                     [&](GameSettings& s) {
                         return Stories::Scheme::ValidateGameSettings(s, *file, path, _transitions);
                     });
    // Two empty lists would compare equal, so a fault that neither side noticed has to be ruled
    // out first.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(found, expected);
    EXPECT_NE(expected.front().find(path + ":"), std::string::npos) << expected.front();
    if (GetParam().hasPointer) {
        EXPECT_NE(expected.front().find("(at /stories/generated/"), std::string::npos)
            << expected.front();
    }
    // The text is whole again after a problem.
    EXPECT_EQ(std::string_view(file->Text().data(), file->Text().size()), text);
}

// Each edit keeps the rest of the document well formed where it can: "flags":4 becomes
// "flags":"x","f":4, so the old value stays legal under another key, and "node":"n7 becomes
// "node":"missing7. Only the last case, which drops a closing brace between values, expects no
// pointer.
INSTANTIATE_TEST_SUITE_P(
    DocumentFileTest, LateFaults,
    ::testing::Values(
        LateFault{"a broken literal", "null", "nul", true},
        LateFault{"a missing required key", "\"node\":", "\"nodx\":", true},
        LateFault{"a value of the wrong type", "\"flags\":", "\"flags\":\"x\",\"f\":", true},
        LateFault{"a link to a missing node", "\"node\":\"n", "\"node\":\"missing", true},
        LateFault{"a scene not closed", "}\n      },\n      \"characters\"",
                  "\n      },\n      \"characters\"", false}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(DocumentFileTest, AFileCutShortAfterReadingGivesItsProblemsWithoutFailing) {
    std::string text = Generated();
    const std::size_t at = text.rfind("\"node\":\"n");
    ASSERT_NE(at, std::string::npos);
    // The 9 characters replaced are exactly "node":"n, so the digits of the id stay behind the new
    // word. The document still reads without error, and the link is found to lead nowhere only in
    // validation.
    text.replace(at, 9, "\"node\":\"missing");
    const std::string path = Write(text);
    auto file = StoryDocumentFile::Open(path);
    ASSERT_NE(file, nullptr);
    auto settings = SchemeReader::Read(*file, path);
    // Must come between reading and validating: the broken link lies near the end, in the half now
    // cut off, so its place can no longer be looked up in the file.
    fs::resize_file(path, text.size() / 2);  // rewritten in place by someone else

    auto result = Stories::Scheme::ValidateGameSettings(*settings, *file, path, _transitions);
    ASSERT_EQ(result.errors.size(), 1u);
    // rfind with position 0 tests for a prefix. Only the file name is required here, not a line or
    // column.
    EXPECT_EQ(result.errors[0].rfind(path + ":", 0), 0u) << result.errors[0];
    EXPECT_NE(result.errors[0].find("\"missing"), std::string::npos) << result.errors[0];
}

TEST_F(DocumentFileTest, WhatIsNoReadableFileIsRefused) {
    EXPECT_EQ(StoryDocumentFile::Open((_dir / "absent.json").string()), nullptr);
    EXPECT_EQ(StoryDocumentFile::Open(_dir.string()), nullptr);
    // An empty file does open, unlike an absent one or a directory; it is the reader that refuses
    // it. Callers therefore have to handle both a null result and a SchemeError.
    auto empty = StoryDocumentFile::Open(Write(""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Text().size(), 0u);
    EXPECT_THROW(SchemeReader::Read(*empty, "empty.json"), SchemeError);
}

TEST_F(DocumentFileTest, ReadsNoMoreThanAskedFor) {
    const std::string path = Write(Generated());
    auto head = StoryDocumentFile::Open(path, 100);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::string_view(head->Text().data(), head->Text().size()),
              std::string_view(Generated()).substr(0, 100));
    // The padding past the text reads as zeros, not as the rest of the file.
    EXPECT_EQ(head->Text().data()[100], '\0');
}

}  // namespace
