// The window settings authored in templates: what they read as, and faults named
// by file, line, column and JSON pointer.

#include "tests/CaseNames.h"
#include "tests/windows/WindowsTestSupport.h"

namespace WindowsTest {
namespace {

// Writes window settings as JSON into a template, starts the UI with it and checks what comes out.
// Good settings are read back from the data of the shown event; bad ones must stop the start with
// an error that names the place. The fault checks rely on where the template text puts the
// settings.
class SettingsTest : public UIWorld {};

std::string WithSettings(const std::string& settings) {
    return R"({"name": "W", "components": [{"type": "RectTransform"},
  {"type": "UIViewSettings", )" +
           settings + R"(},
  {"type": "TestView1"}]})";
}

TEST_F(SettingsTest, AuthoredSettingsReachThePolicy) {
    // Each value differs from what a left-out field reads as, so a setting that was ignored would
    // show.
    AddTemplate("UI/Test/W", WithSettings(R"("viewType": "Screen", "isClosedOutside": true,
        "isCached": true, "autoClose": true, "order": -7)"));
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/W")});
    auto model = std::make_shared<CreatingModel<1>>();
    Vesk::UI::UIDisplayableData shown;
    auto token = ui->AddViewShown(
        [&](const Vesk::UI::UIDisplayableData& data, UIViewType) { shown = data; });
    Show(model);
    const auto& s = shown.Settings();
    EXPECT_EQ(s.ViewType(), UIViewType::Screen);
    EXPECT_TRUE(s.IsClosedOutside());
    EXPECT_TRUE(s.IsCached());
    EXPECT_TRUE(s.AutoClose());
    EXPECT_EQ(s.Order(), -7);
}

TEST_F(SettingsTest, LeftOutSettingsAreThoseOfAPersistentUncachedWindow) {
    AddTemplate("UI/Test/W", WithSettings(R"("viewType": 1)"));
    Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/W")});
    auto model = std::make_shared<CreatingModel<1>>();
    Vesk::UI::UIDisplayableData shown;
    auto token = ui->AddViewShown(
        [&](const Vesk::UI::UIDisplayableData& data, UIViewType) { shown = data; });
    Show(model);
    // Numbers count the kinds from 0 in the order Persistent, Dialog, Overlay, Screen, so 1 is
    // Dialog.
    EXPECT_EQ(shown.Settings().ViewType(), UIViewType::Dialog);  // by number
    EXPECT_FALSE(shown.Settings().IsClosedOutside());
    EXPECT_FALSE(shown.Settings().IsCached());
    EXPECT_FALSE(shown.Settings().AutoClose());
    EXPECT_EQ(shown.Settings().Order(), 0);
}

struct BadSettings {
    const char* settings;
    const char* pointer;
    const char* reason;
};

// GoogleTest finds this by its name and uses it to print a failing case as its JSON fragment.
void PrintTo(const BadSettings& c, std::ostream* out) {
    *out << c.settings;
}

class BadSettingsTest : public UIWorld, public ::testing::WithParamInterface<BadSettings> {};

TEST_P(BadSettingsTest, IsRefusedNamingThePlace) {
    const auto& c = GetParam();
    AddTemplate("UI/Test/W", WithSettings(c.settings));
    try {
        Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/W")});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // Searching backwards from position 0 makes this a test for the beginning of the text. The
        // column after the line number is left open.
        EXPECT_EQ(what.rfind("UI/Test/W.json:2:", 0), 0u) << what;
        // The closing bracket makes the pointer match to its end, not just as the start of a
        // longer one.
        EXPECT_NE(what.find(std::string("(at ") + c.pointer + ")"), std::string::npos) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
}

// The limits are tried closely: 4 is one past Screen, and 3000000000 is whole but above
// 2147483647, the largest signed 32-bit value, and gets the same message as 1.5. Numbers are not
// taken as booleans, and a misspelt key is refused, not skipped.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadSettingsTest,
    ::testing::Values(
        BadSettings{R"("viewType": "Sideways")", "/components/1/viewType",
                    "is not one of Persistent, Dialog, Overlay, Screen"},
        BadSettings{R"("viewType": 4)", "/components/1/viewType", "is not one of"},
        BadSettings{R"("isCached": "yes")", "/components/1/isCached", "is not true or false"},
        BadSettings{R"("isClosedOutside": 1)", "/components/1/isClosedOutside",
                    "is not true or false"},
        BadSettings{R"("autoClose": [])", "/components/1/autoClose", "is not true or false"},
        BadSettings{R"("order": 1.5)", "/components/1/order", "is not a whole number"},
        BadSettings{R"("order": 3000000000)", "/components/1/order", "is not a whole number"},
        BadSettings{R"("isCahced": true)", "/components/1/isCahced", "is not a window setting"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.settings); });

}  // namespace
}  // namespace WindowsTest
