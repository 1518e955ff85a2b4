// The HTTP client against a server in this process: complete, cut-off and
// never-answering responses, redirects, refused addresses, files that are never
// left half-written.

#include "platform/core/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Files.h"
#include "tests/CaseNames.h"
#include "tests/platform/Support.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Engine::Http::Get;
using Engine::Http::GetToFile;
using Engine::Http::HttpTransfer;
using Engine::Http::Options;
using Reply = Tests::LoopbackHttpServer::Reply;

// Fills the body with a fixed pattern: 7, 38, 69 and so on, wrapping after 255 (index 8) to 30
// (index 9). As 31 is odd, all 256 byte values occur before it repeats, so null bytes are included
// and lost or shifted bytes show in a comparison.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(i * 31 + 7);
    }
    return s;
}

// Short limits, so that a server that never answers ends a test quickly.
Options Quick() {
    Options o;
    o.connectTimeout = 2000ms;
    o.totalTimeout = 1500ms;
    // Shorter than the total limit, so a silent server can be given up before the whole time is
    // used.
    o.stallTimeout = 1000ms;
    return o;
}

// Looks at this folder only, not below it, and in no defined order. Comparing against a fixed list
// therefore works for a single file but would need sorting for more.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        out.push_back(e.path().filename());
    }
    return out;
}

class HttpTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so paths such as /cut and /hang can be served
    // again without clashing.
    Tests::LoopbackHttpServer server;
    Testing::TempDir dir;
};

TEST_F(HttpTest, GetsAWholeBodyIntoMemory) {
    // Too large for one network packet, so the client has to put the body together from several
    // pieces.
    std::string body = Bytes(200'000);
    server.Serve("/data", body);
    auto r = Get(server.Url("/data"), Quick());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, body);
    EXPECT_TRUE(r.error.empty());
}

TEST_F(HttpTest, ABodyCutOffHalfWayIsAnErrorWithoutBody) {
    server.Serve("/cut", Bytes(100'000), Reply::CutOff);
    auto r = Get(server.Url("/cut"), Quick());
    EXPECT_FALSE(r.ok);
    // The half that did arrive must not be handed out, or a caller could take it for the whole.
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find(server.Url("/cut")), std::string::npos) << r.error;
}

TEST_F(HttpTest, AServerThatNeverAnswersEndsAtTheTimeout) {
    server.Serve("/hang", "", Reply::NeverAnswer);
    // The steady clock is not moved by changes of the system time, so the measured span is real.
    auto start = std::chrono::steady_clock::now();
    auto r = Get(server.Url("/hang"), Quick());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("in time"), std::string::npos) << r.error;
    // Far above the limits in Quick, so a busy machine does not fail the test.
    EXPECT_LT(took, 10s);
}

TEST_F(HttpTest, AnErrorStatusIsNoSuccess) {
    // Nothing is served under this path. The status is still reported, though the request counts
    // as failed.
    auto r = Get(server.Url("/missing"), Quick());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.error.find("404"), std::string::npos);
}

TEST_F(HttpTest, ABodyOverTheLimitIsRefused) {
    server.Serve("/big", Bytes(10'000));
    Options o = Quick();
    // The body is ten times this limit. The error has to state the limit, not the size of the
    // body.
    o.maxBytes = 1000;
    auto r = Get(server.Url("/big"), o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
}

TEST_F(HttpTest, RedirectsToHttpAreFollowed) {
    server.Serve("/real", "here");
    server.Redirect("/moved", server.Url("/real"));
    auto r = Get(server.Url("/moved"), Quick());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "here");
}

TEST_F(HttpTest, RedirectsToOtherSchemesAreRefused) {
    Testing::TempDir secret;
    // The target exists and has contents, so a client that followed the redirect would return
    // "secret". The empty body is then due to the refused scheme and not to a missing file.
    Engine::WriteFileAtomically(secret / "passwd", "secret");
    server.Redirect("/evil", "file://" + (secret / "passwd").string());
    auto r = Get(server.Url("/evil"), Quick());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
}

struct AddressCase {
    std::string name;
    std::string url;
    bool accepted;
};

class WebAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, OnlyHttpAndHttpsAddressesAreFetched) {
    const auto& c = GetParam();
    EXPECT_EQ(Engine::Http::IsWebAddress(c.url), c.accepted);
    // Refusal comes back as a result and not as an exception. Accepted addresses are judged by
    // IsWebAddress alone, so no request goes to an outside host.
    if (!c.accepted) {
        auto r = Get(c.url, Quick());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("only http and https"), std::string::npos) << r.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    ::testing::Values(AddressCase{"http", "http://example.org/a", true},
                      AddressCase{"https_upper", "HTTPS://example.org/a", true},
                      AddressCase{"file", "file:///etc/passwd", false},
                      AddressCase{"ftp", "ftp://example.org/a", false},
                      AddressCase{"no_host", "http://", false},
                      AddressCase{"space", "http://a b/", false},
                      AddressCase{"relative", "bundles/a.zip", false},
                      AddressCase{"empty", "", false}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(HttpTest, AFileIsReplacedOnlyByACompleteVerifiedBody) {
    // The cache folder does not exist yet, so the download has to create it.
    fs::path target = dir / "cache" / "a.zip";
    server.Serve("/a", "new body");
    auto r = GetToFile(server.Url("/a"), target, Quick());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Engine::ReadFile(target), "new body");

    server.Serve("/cut", Bytes(50'000), Reply::CutOff);
    r = GetToFile(server.Url("/cut"), target, Quick());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Engine::ReadFile(target), "new body");

    server.Serve("/bad", "not what we want");
    // The check is given the path of the downloaded file. The text it returns here rejects a body
    // that arrived complete, and it becomes part of the error.
    r = GetToFile(server.Url("/bad"), target, Quick(),
                  [](const fs::path&) { return std::string("not a container"); });
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not a container"), std::string::npos);
    EXPECT_EQ(Engine::ReadFile(target), "new body");
    // No temporary file is left beside it.
    EXPECT_EQ(FilesIn(dir / "cache"), std::vector<fs::path>{fs::path("a.zip")});
}

TEST_F(HttpTest, ATransferRunsBesideThePollingThreadAndReportsProgress) {
    std::string body = Bytes(300'000);
    server.Serve("/t", body);
    auto t = HttpTransfer::Start(server.Url("/t"), Quick());
    // Polls for at most 500 times 10 ms, about 5 s, and stops as soon as the transfer is done.
    for (int i = 0; i < 500 && !t->IsDone(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Result is read only after IsDone, so a transfer that is still running ends the test here.
    ASSERT_TRUE(t->IsDone());
    EXPECT_FLOAT_EQ(t->Progress(), 1.0f);
    EXPECT_TRUE(t->Result().ok) << t->Result().error;
    EXPECT_EQ(t->Result().body, body);
}

TEST_F(HttpTest, ACancelledTransferEndsSoonWithCancelled) {
    server.Serve("/hang", "", Reply::NeverAnswer);
    Options o;
    // Both limits are far beyond the 5 s checked below, so a timeout cannot be what ends the
    // transfer.
    o.totalTimeout = 60s;
    o.stallTimeout = 60s;
    auto start = std::chrono::steady_clock::now();
    auto t = HttpTransfer::Start(server.Url("/hang"), o);
    // Gives the transfer time to get under way, so that a running request is cancelled.
    std::this_thread::sleep_for(50ms);
    t->Cancel();
    for (int i = 0; i < 500 && !t->IsDone(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(t->IsDone());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_NE(t->Result().error.find("cancelled"), std::string::npos) << t->Result().error;
}

TEST_F(HttpTest, DroppingARunningTransferDoesNotWaitForTheServer) {
    server.Serve("/hang", "", Reply::NeverAnswer);
    Options o;
    o.totalTimeout = 60s;
    o.stallTimeout = 60s;
    auto start = std::chrono::steady_clock::now();
    {
        // The handle is dropped at the end of this block with the request still open. If its
        // destructor waited for the server, it would take up to the 60 s limit instead of staying
        // below 5 s.
        auto t = HttpTransfer::Start(server.Url("/hang"), o);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
