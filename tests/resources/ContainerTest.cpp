// Zip containers written by the test: opening and checking them, taking assets
// out, and the requests of embedded and downloaded containers.

#include "framework/resources/Container.h"

#include <gtest/gtest.h>

#include <chrono>

#include "framework/resources/RuntimeResourceService.h"
#include "resources/ResourceService.h"
#include "tests/CaseNames.h"
#include "tests/resources/Support.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace Vesk::ResourceSystem;
using ResourceTesting::WorldFixture;
using ResourceTesting::WriteZip;
using ResourceTesting::ZipEntry;
using Stories::Resources::ResourceService;
using Reply = Tests::LoopbackHttpServer::Reply;

// The bytes matter as well as the content: the first test reads this entry back from the zip and
// compares it whole with this string.
const std::string kAnna = R"({"name": "Anna", "components": [{"type": "RectTransform"}]})";

// Two templates and one picture, listed in the sorted order that AssetNames is expected to give.
// The embedded tests also rely on what is absent: no entry is called Ghost, so a manifest line
// asking for it finds the container but not the asset.
std::vector<ZipEntry> Characters() {
    return {{"Characters/Anna.json", kAnna},
            {"Characters/Boris.json", R"({"name": "Boris"})"},
            {"Sprites/Star.png", ResourceTesting::PictureBytes()}};
}

// Lists what lies below a folder as sorted relative paths, subfolders included, so a test can
// compare the whole content of the download cache in one step.
std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code overload a folder that does not exist gives an end iterator instead of
    // an exception. The loop then runs zero times and the list stays empty, so a test expecting no
    // files also passes when the folder was never created.
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        out.push_back(fs::relative(e.path(), folder).string());
    }
    // Directory iteration has no fixed order, so the comparison with a literal list needs the
    // sort.
    std::sort(out.begin(), out.end());
    return out;
}

class ContainerTest : public ::testing::Test, public WorldFixture {};

TEST_F(ContainerTest, AnOpenContainerNamesItsAssetsAndScenesAndGivesTheirBytes) {
    auto entries = Characters();
    // A scene shares the .json ending with the templates. It is told apart by .scene.json, so it
    // has to turn up in SceneNames as Stage_Rain and stay out of AssetNames.
    entries.push_back({"Stage_Rain.scene.json", R"({"roots": []})"});
    WriteZip(data / "c.zip", entries);
    auto c = Container::Open(data / "c.zip", "c");
    EXPECT_EQ(c->AssetNames(),
              (std::vector<std::string>{"Characters/Anna", "Characters/Boris", "Sprites/Star"}));
    EXPECT_EQ(c->SceneNames(), std::vector<std::string>{"Stage_Rain"});
    // An asset is found by its bare file name as well as by its path in the container. Scenes do
    // not count as assets, even under their exact name.
    EXPECT_TRUE(c->HasAsset("Anna"));
    EXPECT_TRUE(c->HasAsset("Characters/Anna"));
    EXPECT_FALSE(c->HasAsset("Stage_Rain"));
    // The result is the entry name with folder and extension, ready to be handed to Read. The
    // extension list restricts the search: Anna exists as .json, so asking for .png finds nothing.
    EXPECT_EQ(c->FindAsset("Anna", {".json"}), "Characters/Anna.json");
    EXPECT_EQ(c->FindAsset("Anna", {".png"}), std::nullopt);
    EXPECT_EQ(c->Read("Characters/Anna.json"), kAnna);
    // An entry that does not exist gives nullopt. An entry that exists but is damaged throws
    // instead, as a later test shows, so callers have to handle both.
    EXPECT_EQ(c->Read("Characters/Nobody.json"), std::nullopt);
}

// One zip that must be refused. The fault is a part of the expected message, not the whole of it,
// and the name becomes part of the test's name.
struct UnsoundCase {
    std::string name;
    std::vector<ZipEntry> entries;
    std::string fault;
};

class UnsoundContainerTest : public ::testing::TestWithParam<UnsoundCase> {};

// Open has to throw a runtime_error whose message holds both the full path of the zip and the
// reason. An exception of another type is not caught here and fails the test too.
TEST_P(UnsoundContainerTest, IsRefusedWithTheFileAndTheFault) {
    Testing::TempDir dir;
    WriteZip(dir / "bad.zip", GetParam().entries);
    try {
        Container::Open(dir / "bad.zip", "bad");
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find((dir / "bad.zip").string()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().fault), std::string::npos) << message;
    }
    // Check reports its finding as returned text where Open throws, and both have to refuse the
    // same file.
    EXPECT_NE(Container::Check(dir / "bad.zip"), "");
}

// Each entry name would land outside the folder if it were unpacked. For deep_parent,
// a/../../evil.json goes down one level and up two, ending one above the root. The backslash case
// holds a single backslash after C++ escaping, and the drive case has no leading slash, so a check
// for that alone would miss it. The last case marks its entry as a link with the third field, and
// its name is harmless, so the entry type alone must cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsoundContainerTest,
    ::testing::Values(
        UnsoundCase{"parent", {{"../evil.json", "{}"}}, "leaves the container's folder"},
        UnsoundCase{"deep_parent", {{"a/../../evil.json", "{}"}}, "leaves the container's folder"},
        UnsoundCase{"absolute", {{"/etc/evil.json", "{}"}}, "leaves the container's folder"},
        UnsoundCase{"backslash", {{"..\\evil.json", "{}"}}, "leaves the container's folder"},
        UnsoundCase{"drive", {{"C:/evil.json", "{}"}}, "leaves the container's folder"},
        UnsoundCase{"symlink", {{"link", "/etc/passwd", true}}, "is a symbolic link"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(ContainerTest, ADamagedContainerIsRefusedNamingTheFile) {
    WriteZip(data / "c.zip", Characters());
    std::string bytes = *Engine::ReadFile(data / "c.zip");
    // Cut in half: the central directory is gone.
    Engine::WriteFileAtomically(data / "half.zip", bytes.substr(0, bytes.size() / 2));
    // Plain text has no zip structure at all, unlike the half file, which still starts like a real
    // archive. Both must give the same kind of message.
    Engine::WriteFileAtomically(data / "text.zip", "this is no archive");
    for (const char* name : {"half.zip", "text.zip"}) {
        std::string fault = Container::Check(data / name);
        EXPECT_NE(fault.find((data / name).string() + ": not a sound container"), std::string::npos)
            << fault;
    }
    // A file that is not there gets a message of its own, so it can be told from a damaged one.
    EXPECT_NE(Container::Check(data / "none.zip").find("no such container"), std::string::npos);
}

// Damage inside an entry leaves the directory of the zip intact. Open therefore succeeds and the
// fault shows up in Read, while Check finds it without being asked for the entry.
TEST_F(ContainerTest, AnEntryWhoseBytesAreDamagedIsRefusedWhenRead) {
    // 4000 equal characters shrink to a short compressed stream, and a changed byte near its start
    // spoils the entry.
    std::string big(4000, 'x');
    WriteZip(data / "c.zip", {{"a.json", big}});
    std::string bytes = *Engine::ReadFile(data / "c.zip");
    // Flip a byte inside the compressed data (after the 30-byte local header and the name).
    bytes[30 + 6 + 3] ^= 0x55;
    Engine::WriteFileAtomically(data / "c.zip", bytes);
    // The strict check (a download's) finds it before anything is used.
    EXPECT_NE(Container::Check(data / "c.zip").find("the entry \"a.json\" is damaged"),
              std::string::npos);
    // Opening must not throw here, as it stands outside the try block. Only the Read below may
    // report the damage.
    auto c = Container::Open(data / "c.zip", "c");
    try {
        c->Read("a.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("the entry \"a.json\" is damaged"), std::string::npos)
            << e.what();
    }
}

// ---- embedded containers ---------------------------------------------------------

class EmbeddedTest : public ::testing::Test, public WorldFixture {
protected:
    // Writes a fresh characters.zip and builds a service with five entries that share one keep
    // flag. Two of them are meant to fail: Ghost names an asset the zip lacks, and Lost names a
    // container that is never written. A test that wants a broken characters.zip has to overwrite
    // it after this call.
    std::unique_ptr<ResourceService> Make(bool keep) {
        WriteZip(data / "Bundles" / "characters.zip", Characters());
        return std::make_unique<ResourceService>(
            std::vector<ResourceInfo>{
                {ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Anna", keep},
                {ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Boris", keep},
                {ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Ghost", keep},
                {ResourceStorageType::EmbedBundle, "Bundles/none.zip", "Lost", keep},
                {ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Star", keep}},
            hub, data.Path(), downloads.Path());
    }
};

// The order inside the request is what counts: Asset first, IsDone second. With the order
// reversed, a subscriber woken by IsDone would read an empty Asset.
TEST_F(EmbeddedTest, TheAssetIsSetBeforeIsDoneSoAReaderOnIsDoneFindsIt) {
    auto service = Make(false);
    auto request = service->LoadAssetAsync<Engine::Template>("Anna");
    // Taken out in the first step: already done when handed back.
    ASSERT_TRUE(request->IsDone().Value());
    ASSERT_TRUE(request->Asset().Value());
    EXPECT_EQ(request->Asset().Value()->Name(), "Anna");

    // A consumer that reads Asset when IsDone changes.
    auto second = service->LoadAssetAsync<Engine::Template>("Boris");
    std::shared_ptr<Engine::Template> seen;
    bool doneSeen = false;
    // No frame runs between the request and the checks, so a request that is already done must
    // reach a new subscriber during Subscribe itself. The callback reads Asset at that very
    // moment, which is why it stores the value instead of leaving it to the checks below.
    auto token = second->IsDone().Subscribe([&](bool done) {
        if (done) {
            doneSeen = true;
            seen = second->Asset().Value();
        }
    });
    EXPECT_TRUE(doneSeen);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Name(), "Boris");
}

TEST_F(EmbeddedTest, AKeptContainerIsOpenedOnceAndServesLaterRequestsAtOnce) {
    auto service = Make(true);
    auto first = service->LoadAssetAsync<Engine::Template>("Anna");
    ASSERT_TRUE(first->Asset().Value());
    ASSERT_EQ(service->Runtime().Containers().All().size(), 1u);
    // Held for the comparison below: the list must still contain this same container after the
    // second request, not a new one opened from the same path.
    auto opened = service->Runtime().Containers().All()[0];
    // Even with the file gone, the open container serves the next request.
    fs::remove(data / "Bundles" / "characters.zip");
    auto second = service->LoadAssetAsync<Engine::Template>("Boris");
    EXPECT_TRUE(second->IsDone().Value());
    ASSERT_TRUE(second->Asset().Value());
    ASSERT_EQ(service->Runtime().Containers().All().size(), 1u);
    EXPECT_EQ(service->Runtime().Containers().All()[0], opened);
    // A picture comes from the same open container as the templates, though its file was removed
    // above. The width shows that the bytes were really decoded.
    auto sprite = service->LoadAssetAsync<Engine::Sprite>("Star");
    ASSERT_TRUE(sprite->Asset().Value());
    EXPECT_GT(sprite->Asset().Value()->GetPicture().Width(), 0);
}

// The request still holds its asset while the container list is already empty, so a loaded
// template does not need its container to stay open.
TEST_F(EmbeddedTest, AContainerNotKeptIsReleasedAfterTheAsset) {
    auto service = Make(false);
    auto first = service->LoadAssetAsync<Engine::Template>("Anna");
    ASSERT_TRUE(first->Asset().Value());
    EXPECT_TRUE(service->Runtime().Containers().All().empty());
}

// A missing asset is no exception for the caller: the request ends with IsDone true and no Asset.
// The log line has to name both the asset and the container, since the manifest author needs both
// to find the entry.
TEST_F(EmbeddedTest, AManifestEntryNamingAMissingAssetIsLoggedAndGivesNothing) {
    auto service = Make(false);
    auto request = service->LoadAssetAsync<Engine::Template>("Ghost");
    EXPECT_TRUE(request->IsDone().Value());
    EXPECT_FALSE(request->Asset().Value());
    auto line = log.Find(Engine::LogLevel::Error, "no asset \"Ghost\"");
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("characters.zip"), std::string::npos) << *line;
}

TEST_F(EmbeddedTest, AMissingOrDamagedContainerIsLoggedAndTheRequestEndsWithoutAsset) {
    auto service = Make(false);
    auto lost = service->LoadAssetAsync<Engine::Template>("Lost");
    EXPECT_TRUE(lost->IsDone().Value());
    EXPECT_FALSE(lost->Asset().Value());
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Error loading bundle:"));

    // Overwritten after Make, which wrote a good file. Nothing has opened characters.zip yet,
    // because the request for Lost concerned another container, so Anna's request is the first to
    // meet the garbage.
    Engine::WriteFileAtomically(data / "Bundles" / "characters.zip", "garbage");
    auto anna = service->LoadAssetAsync<Engine::Template>("Anna");
    EXPECT_TRUE(anna->IsDone().Value());
    EXPECT_FALSE(anna->Asset().Value());
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "characters.zip: not a sound container"));
}

TEST_F(EmbeddedTest, AnEmbeddedSceneIsLoadedIntoTheWorldWithTheContainersPictures) {
    // The scene names its picture without an extension, as Sprites/Rain, and the entry
    // Sprites/Rain.png in the same zip must satisfy it.
    WriteZip(data / "Bundles" / "stage.zip",
             {{"Stage_Rain.scene.json",
               R"({"roots": [{"name": "Backdrop", "components": [
                   {"type": "RectTransform"}, {"type": "Image", "sprite": "Sprites/Rain"}]}]})"},
              {"Sprites/Rain.png", ResourceTesting::PictureBytes("Rainbow")}});
    ResourceService service(
        {{ResourceStorageType::EmbedBundle, "Bundles/stage.zip", "Stage_Rain", false}}, hub,
        data.Path(), downloads.Path());
    auto request = service.LoadSceneData("Stage_Rain");
    ASSERT_TRUE(request->IsDone().Value());
    ASSERT_TRUE(request->Asset().Value());
    // The container stays open although the manifest says not to keep it, because the scene is not
    // in the world yet and its pictures are still to be read. Releasing it as early as for a plain
    // asset would leave the Image without its sprite.
    EXPECT_EQ(service.Runtime().Containers().All().size(), 1u);
    auto operation = request->Asset().Value()->Load(world, Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(operation);
    ASSERT_TRUE(RunUntil([&] { return operation->IsDone(); }));
    Engine::Scene* scene = world.GetScene("Stage_Rain");
    ASSERT_TRUE(scene);
    // The container is released once the scene has loaded, its pictures dropped
    // from the cache.
    EXPECT_TRUE(service.Runtime().Containers().All().empty());
    EXPECT_FALSE(Engine::ResourceCache::Of(world).Find<Engine::Sprite>("Sprites/Rain"));
}

// ---- downloaded containers --------------------------------------------------------

class DownloadTest : public ::testing::Test, public WorldFixture {
protected:
    Tests::LoopbackHttpServer server;
    // Built while the fixture is constructed. This works because base classes are initialised
    // before members, so the data folder of WorldFixture already exists. The scratch file lies
    // there and not in downloads, whose content the tests compare.
    std::string zip = ResourceTesting::ZipBytes(data / "scratch.zip", Characters());

    // Short limits let a server that never answers end the request after a second or so, well
    // within the ten seconds the failure test waits.
    Engine::Http::Options Quick() {
        Engine::Http::Options o;
        o.totalTimeout = 1500ms;
        o.stallTimeout = 1000ms;
        return o;
    }
    // Every call gives a new service over the same download folder, so calling it twice plays the
    // part of a second program start.
    std::unique_ptr<ResourceService> Make(const std::string& path) {
        return std::make_unique<ResourceService>(
            std::vector<ResourceInfo>{
                {ResourceStorageType::Bundle, server.Url(path), "Anna", false}},
            hub, data.Path(), downloads.Path(), Quick());
    }
};

TEST_F(DownloadTest, AContainerIsDownloadedOnceIntoTheCacheWithProgress) {
    server.Serve("/characters.zip", zip);
    auto service = Make("/characters.zip");
    auto request = service->LoadAssetAsync<Engine::Template>("Anna");
    std::vector<float> progress;
    // Subscribed before any frame is run, so the recorded values cover the download from its
    // beginning. They may repeat but not fall, and the last must be 1.
    auto token = request->Progress().Subscribe([&](float p) { progress.push_back(p); });
    ASSERT_TRUE(RunUntil([&] { return request->IsDone().Value(); }, 2000, 5ms));
    ASSERT_TRUE(request->Asset().Value()) << request->Error().Value();
    EXPECT_EQ(request->Asset().Value()->Name(), "Anna");
    EXPECT_EQ(request->Error().Value(), "");
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Exactly one file under the name derived from the address: a leftover partial or temporary
    // file would make the lists differ.
    EXPECT_EQ(Files(downloads.Path()),
              std::vector<std::string>{CacheFileName(server.Url("/characters.zip"))});

    // A later start finds the copy in the cache and does not fetch it again.
    auto again = Make("/characters.zip");
    auto second = again->LoadAssetAsync<Engine::Template>("Anna");
    ASSERT_TRUE(RunUntil([&] { return second->IsDone().Value(); }, 2000, 5ms));
    EXPECT_TRUE(second->Asset().Value());
    // Still one hit after two services, so the second request was served from disk.
    EXPECT_EQ(server.Hits("/characters.zip"), 1);
}

struct FailedDownloadCase {
    std::string name;
    Reply reply;
    bool garbage;
    std::string fault;
};

// DownloadTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class FailedDownloadTest : public DownloadTest,
                           public ::testing::WithParamInterface<FailedDownloadCase> {};

TEST_P(FailedDownloadTest, SetsErrorAndIsDoneWithoutAssetAndLeavesNoFile) {
    const auto& c = GetParam();
    server.Serve("/c.zip", c.garbage ? std::string(5000, 'g') : zip, c.reply);
    auto service = Make("/c.zip");
    auto start = std::chrono::steady_clock::now();
    auto request = service->LoadAssetAsync<Engine::Template>("Anna");
    // The request moves on with the world's frames, so the loop has to run them while it waits.
    // The deadline is real time because the timeouts under test are too, and it turns a hanging
    // request into a failed check.
    while (!request->IsDone().Value() && std::chrono::steady_clock::now() - start < 10s) {
        world.Frame();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(request->IsDone().Value());
    EXPECT_FALSE(request->Asset().Value());
    EXPECT_NE(request->Error().Value().find(c.fault), std::string::npos)
        << request->Error().Value();
    EXPECT_NE(request->Error().Value().find(server.Url("/c.zip")), std::string::npos);
    // A failed request stops at 0.9 in all three cases, even when no byte arrived. Progress alone
    // therefore does not tell how much was received, and 1 is left to downloads that succeed.
    EXPECT_FLOAT_EQ(request->Progress().Value(), 0.9f);
    EXPECT_TRUE(Files(downloads.Path()).empty());
}

// The three cases fail at different stages: during the transfer, by a timeout before any reply,
// and after a complete transfer, when the received bytes turn out not to be a container.
INSTANTIATE_TEST_SUITE_P(
    Downloads, FailedDownloadTest,
    ::testing::Values(FailedDownloadCase{"cut_off_half_way", Reply::CutOff, false, ""},
                      FailedDownloadCase{"never_answering", Reply::NeverAnswer, false, "in time"},
                      FailedDownloadCase{"not_a_container", Reply::Complete, true,
                                         "not a sound container"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(DownloadTest, ADamagedCopyInTheCacheIsFetchedAgain) {
    server.Serve("/characters.zip", zip);
    // The folder may not exist before the first download, and the junk must lie under the exact
    // cache name to be taken for an earlier copy.
    fs::create_directories(downloads.Path());
    Engine::WriteFileAtomically(downloads / CacheFileName(server.Url("/characters.zip")), "junk");
    auto service = Make("/characters.zip");
    auto request = service->LoadAssetAsync<Engine::Template>("Anna");
    ASSERT_TRUE(RunUntil([&] { return request->IsDone().Value(); }, 2000, 5ms));
    EXPECT_TRUE(request->Asset().Value()) << request->Error().Value();
    // One hit means the copy on disk was checked, rejected and replaced by a single download.
    // Trusting it because of its name would give zero hits and no asset.
    EXPECT_EQ(server.Hits("/characters.zip"), 1);
}

TEST(CacheFileNameTest, StaysInsideTheCacheFolderWhateverTheAddress) {
    // The addresses carry parent steps in the path, at the end, in the query and percent-encoded,
    // where %2e is a dot and %2F a slash. The last one has no file name at all.
    for (std::string url : {"http://a/../../etc/passwd", "http://a/..", "https://a/b/c.zip?x=/../y",
                            "http://a/%2e%2e/%2F", "http://a/"}) {
        std::string name = CacheFileName(url);
        EXPECT_EQ(name.find('/'), std::string::npos) << url;
        EXPECT_NE(name, "..");
        EXPECT_FALSE(name.empty());
        // The name equals its own filename part only when it has no folder part, so joining it to
        // the cache folder stays directly inside that folder.
        EXPECT_EQ(fs::path(name).filename().string(), name);
    }
    // Both addresses end in c.zip, so the name has to depend on more than the last segment.
    // Otherwise one host's container would be served for the other's.
    EXPECT_NE(CacheFileName("http://a/c.zip"), CacheFileName("http://b/c.zip"));
    // The readable end of the name comes from the path without its query: c.zip?x=1 gives -c.zip.
    EXPECT_TRUE(CacheFileName("https://a/b/c.zip?x=1").ends_with("-c.zip"));
}

}  // namespace
