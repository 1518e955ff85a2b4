/*
 * Ties each translation key to a member of a fixed set and to the numbers scene components use.
 * Three constexpr tables pair a member's name and key with a pointer to that member; the set
 * constructors walk them to create the strings, and Members() lists their names. GetLocale calls
 * go from a set name and number to a table row, then to the member of the shared set that Get()
 * builds on first use. The Name and Notification numbers are row positions, while UI has a
 * separate number table.
 */
#include "localization/game/TranslationsDictionary.h"

#include <array>
#include <stdexcept>
#include <type_traits>

namespace Stories::Localization {

namespace {

// A row joins the member's name and key with a pointer to member, so one loop can fill the set and
// an index can select a field without a switch.
struct NameEntry {
    KeySetMember names;
    LocaleStringPtr TranslationsDictionary::Name::*slot;
};

// Row order is part of the data: NameLocalesSets takes number n from row n - 1, so 1 is
// CharacterMainheroine and 10 is CharacterWitch. Inserting or moving a row renumbers the ones
// after it for every template that stores a number. The Cyrillic letter in the CharacterСhristian
// row must stay in both strings, since a Latin one makes a different key.
constexpr NameEntry kNameEntries[] = {
    {{"CharacterMainheroine", "character_mainheroine"},
     &TranslationsDictionary::Name::CharacterMainheroine},
    {{"CharacterBoss", "character_boss"}, &TranslationsDictionary::Name::CharacterBoss},
    {{"CharacterTaxist", "character_taxist"}, &TranslationsDictionary::Name::CharacterTaxist},
    {{"CharacterStevenunknown", "character_stevenunknown"},
     &TranslationsDictionary::Name::CharacterStevenunknown},
    {{"CharacterSteven", "character_steven"}, &TranslationsDictionary::Name::CharacterSteven},
    {{"CharacterСhristian", "character_сhristian"},
     &TranslationsDictionary::Name::CharacterСhristian},
    {{"CharacterSheriff", "character_sheriff"}, &TranslationsDictionary::Name::CharacterSheriff},
    {{"CharacterJoe", "character_joe"}, &TranslationsDictionary::Name::CharacterJoe},
    {{"CharacterHelper", "character_helper"}, &TranslationsDictionary::Name::CharacterHelper},
    {{"CharacterWitch", "character_witch"}, &TranslationsDictionary::Name::CharacterWitch},
};

// Same shape as NameEntry, but a separate type because a pointer to member is bound to its class.
struct NotificationEntry {
    KeySetMember names;
    LocaleStringPtr TranslationsDictionary::Notification::*slot;
};

// Numbered by position like the Name table: 1 is BackInGameTitle and 4 is
// BackInGameDayDiscription, so new rows belong at the end.
constexpr NotificationEntry kNotificationEntries[] = {
    {{"BackInGameTitle", "back_in_game_title"},
     &TranslationsDictionary::Notification::BackInGameTitle},
    {{"BackInGameDiscription", "back_in_game_discription"},
     &TranslationsDictionary::Notification::BackInGameDiscription},
    {{"BackInGameDayTitle", "back_in_game_day_title"},
     &TranslationsDictionary::Notification::BackInGameDayTitle},
    {{"BackInGameDayDiscription", "back_in_game_day_discription"},
     &TranslationsDictionary::Notification::BackInGameDayDiscription},
};

// The row type for the UI set; its position in the table carries no number.
struct UIEntry {
    KeySetMember names;
    LocaleStringPtr TranslationsDictionary::UI::*slot;
};

// Rows can be reordered without changing any scene number, because kUIIndexes holds those. Each
// key is spelled out since it does not follow from the member name by one rule:
// LoadingScreenDiscription1 has no underscore before its digit, while LoadingScreenHint1 has one.
// Spellings such as "srart" are part of the key and must match the locale data. A member declared
// in the class but given no row here stays a null pointer.
constexpr UIEntry kUIEntries[] = {
    {{"LoadingScreenWelcome", "loading_screen_welcome"},
     &TranslationsDictionary::UI::LoadingScreenWelcome},
    {{"LoadingScreenDiscription1", "loading_screen_discription1"},
     &TranslationsDictionary::UI::LoadingScreenDiscription1},
    {{"LoadingScreenDiscription2", "loading_screen_discription2"},
     &TranslationsDictionary::UI::LoadingScreenDiscription2},
    {{"LoadingScreenDiscription3", "loading_screen_discription3"},
     &TranslationsDictionary::UI::LoadingScreenDiscription3},
    {{"LoadingScreenDiscription4", "loading_screen_discription4"},
     &TranslationsDictionary::UI::LoadingScreenDiscription4},
    {{"LoadingScreenDiscription5", "loading_screen_discription5"},
     &TranslationsDictionary::UI::LoadingScreenDiscription5},
    {{"LoadingScreenKey", "loading_screen_key"}, &TranslationsDictionary::UI::LoadingScreenKey},
    {{"TermsOfUseLink", "terms_of_use_link"}, &TranslationsDictionary::UI::TermsOfUseLink},
    {{"PrivacyPolicyLink", "privacy_policy_link"}, &TranslationsDictionary::UI::PrivacyPolicyLink},
    {{"TermsOfUseLabel", "terms_of_use_label"}, &TranslationsDictionary::UI::TermsOfUseLabel},
    {{"PrivacyPolicyLabel", "privacy_policy_label"},
     &TranslationsDictionary::UI::PrivacyPolicyLabel},
    {{"LoadingScreenHint1", "loading_screen_hint_1"},
     &TranslationsDictionary::UI::LoadingScreenHint1},
    {{"LoadingScreenHint2", "loading_screen_hint_2"},
     &TranslationsDictionary::UI::LoadingScreenHint2},
    {{"LoadingScreenHint3", "loading_screen_hint_3"},
     &TranslationsDictionary::UI::LoadingScreenHint3},
    {{"LoadingScreenHint4", "loading_screen_hint_4"},
     &TranslationsDictionary::UI::LoadingScreenHint4},
    {{"LoadingScreenHint5", "loading_screen_hint_5"},
     &TranslationsDictionary::UI::LoadingScreenHint5},
    {{"LoadingScreenHint6", "loading_screen_hint_6"},
     &TranslationsDictionary::UI::LoadingScreenHint6},
    {{"LoadingScreenHint7", "loading_screen_hint_7"},
     &TranslationsDictionary::UI::LoadingScreenHint7},
    {{"LoadingScreenHint8", "loading_screen_hint_8"},
     &TranslationsDictionary::UI::LoadingScreenHint8},
    {{"LoadingScreenHint9", "loading_screen_hint_9"},
     &TranslationsDictionary::UI::LoadingScreenHint9},
    {{"LoadingScreenHint10", "loading_screen_hint_10"},
     &TranslationsDictionary::UI::LoadingScreenHint10},
    {{"LoadingScreenHint11", "loading_screen_hint_11"},
     &TranslationsDictionary::UI::LoadingScreenHint11},
    {{"LoadingScreenHint12", "loading_screen_hint_12"},
     &TranslationsDictionary::UI::LoadingScreenHint12},
    {{"LoadingScreenHint13", "loading_screen_hint_13"},
     &TranslationsDictionary::UI::LoadingScreenHint13},
    {{"LoadingScreenHint14", "loading_screen_hint_14"},
     &TranslationsDictionary::UI::LoadingScreenHint14},
    {{"LoadingScreenHint15", "loading_screen_hint_15"},
     &TranslationsDictionary::UI::LoadingScreenHint15},
    {{"LoadingScreenHint16", "loading_screen_hint_16"},
     &TranslationsDictionary::UI::LoadingScreenHint16},
    {{"LoadingScreenHint17", "loading_screen_hint_17"},
     &TranslationsDictionary::UI::LoadingScreenHint17},
    {{"StartScreenStartStory", "start_screen_start_story"},
     &TranslationsDictionary::UI::StartScreenStartStory},
    {{"SrartScreenContinueStory", "srart_screen_continue_story"},
     &TranslationsDictionary::UI::SrartScreenContinueStory},
    {{"SrartScreenJoin", "srart_screen_join"}, &TranslationsDictionary::UI::SrartScreenJoin},
    {{"ButtonChoose", "button_choose"}, &TranslationsDictionary::UI::ButtonChoose},
    {{"CustomizationThink1", "customization_think_1"},
     &TranslationsDictionary::UI::CustomizationThink1},
    {{"CustomizationAnswer1", "customization_answer_1"},
     &TranslationsDictionary::UI::CustomizationAnswer1},
    {{"CustomizationAnswer2", "customization_answer_2"},
     &TranslationsDictionary::UI::CustomizationAnswer2},
    {{"CustomizationHint1", "customization_hint_1"},
     &TranslationsDictionary::UI::CustomizationHint1},
    {{"CustomizationHint2", "customization_hint_2"},
     &TranslationsDictionary::UI::CustomizationHint2},
    {{"CustomizationHint3", "customization_hint_3"},
     &TranslationsDictionary::UI::CustomizationHint3},
    {{"CustomizationHint4", "customization_hint_4"},
     &TranslationsDictionary::UI::CustomizationHint4},
    {{"CustomizationHint5", "customization_hint_5"},
     &TranslationsDictionary::UI::CustomizationHint5},
    {{"CustomizationHint6", "customization_hint_6"},
     &TranslationsDictionary::UI::CustomizationHint6},
    {{"TapToContinue", "tap_to_continue"}, &TranslationsDictionary::UI::TapToContinue},
    {{"FinalScreenEnd", "final_screen_end"}, &TranslationsDictionary::UI::FinalScreenEnd},
    {{"FinalScreenThank", "final_screen_thank"}, &TranslationsDictionary::UI::FinalScreenThank},
    {{"FinalScreenKey", "final_screen_key"}, &TranslationsDictionary::UI::FinalScreenKey},
    {{"FinalScreenBonusGift", "final_screen_bonus_gift"},
     &TranslationsDictionary::UI::FinalScreenBonusGift},
    {{"FinalScreenBonusKey", "final_screen_bonus_key"},
     &TranslationsDictionary::UI::FinalScreenBonusKey},
    {{"LoadingLabel", "loading_label"}, &TranslationsDictionary::UI::LoadingLabel},
    {{"StoryName1", "story_name_1"}, &TranslationsDictionary::UI::StoryName1},
    {{"StartScreenRestart", "start_screen_restart"},
     &TranslationsDictionary::UI::StartScreenRestart},
    {{"StartScreenRestartYes", "start_screen_restart_yes"},
     &TranslationsDictionary::UI::StartScreenRestartYes},
    {{"StartScreenRestartNo", "start_screen_restart_no"},
     &TranslationsDictionary::UI::StartScreenRestartNo},
    {{"CreditsMusic", "credits_music"}, &TranslationsDictionary::UI::CreditsMusic},
    {{"CreditsMusic1", "credits_music_1"}, &TranslationsDictionary::UI::CreditsMusic1},
    {{"CreditsMusic2", "credits_music_2"}, &TranslationsDictionary::UI::CreditsMusic2},
    {{"CreditsMusic3", "credits_music_3"}, &TranslationsDictionary::UI::CreditsMusic3},
    {{"CreditsMusic4", "credits_music_4"}, &TranslationsDictionary::UI::CreditsMusic4},
    {{"CreditsMusic5", "credits_music_5"}, &TranslationsDictionary::UI::CreditsMusic5},
    {{"CreditsMusic6", "credits_music_6"}, &TranslationsDictionary::UI::CreditsMusic6},
    {{"CreditsMusic7", "credits_music_7"}, &TranslationsDictionary::UI::CreditsMusic7},
    {{"CreditsMusic8", "credits_music_8"}, &TranslationsDictionary::UI::CreditsMusic8},
    {{"CreditsMusic9", "credits_music_9"}, &TranslationsDictionary::UI::CreditsMusic9},
    {{"CreditsMusic10", "credits_music_10"}, &TranslationsDictionary::UI::CreditsMusic10},
    {{"CreditsMusic11", "credits_music_11"}, &TranslationsDictionary::UI::CreditsMusic11},
    {{"CreditsMusic12", "credits_music_12"}, &TranslationsDictionary::UI::CreditsMusic12},
    {{"CreditsMusic13", "credits_music_13"}, &TranslationsDictionary::UI::CreditsMusic13},
    {{"CreditsMusic14", "credits_music_14"}, &TranslationsDictionary::UI::CreditsMusic14},
    {{"CreditsMusic15", "credits_music_15"}, &TranslationsDictionary::UI::CreditsMusic15},
    {{"ClassmatesEvent1", "classmates_event_1"}, &TranslationsDictionary::UI::ClassmatesEvent1},
    {{"ClassmatesEvent2", "classmates_event_2"}, &TranslationsDictionary::UI::ClassmatesEvent2},
    {{"ClassmatesEvent3", "classmates_event_3"}, &TranslationsDictionary::UI::ClassmatesEvent3},
};

// Gives a contiguous list of names and keys, which a span over the rows could not do because each
// row also holds a slot. Entries is deduced as an array type through the reference, so its length
// is known at compile time.
template <class Set, class Entries>
std::span<const KeySetMember> MembersOf(const Entries& entries) {
    // Built on the first call and kept in static storage, so the returned span stays valid. There
    // is one copy for each Set and Entries pair, and later calls ignore their argument; passing a
    // second table of the same types would return the first one's names.
    static const auto members = [&] {
        std::array<KeySetMember, std::extent_v<Entries>> out{};
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = entries[i].names;
        }
        return out;
    }();
    return members;
}

// Creates one localized string per row and stores it in the member the row points to. Called from
// the set constructors, before the set becomes reachable as const through Get().
template <class Set, class Entries>
void Fill(Set& set, const Entries& entries) {
    for (const auto& entry : entries) {
        // The dot binds tighter than .*, so this reads as set.*(entry.slot). The key is a
        // string_view and is turned into an owned string for Create.
        set.*entry.slot =
            Vesk::Localization::LocalesDictionary::Create(std::string(entry.names.key));
    }
}

// The UI set's stable numbers, index -> member; null where no member is numbered.
using UISlot = LocaleStringPtr TranslationsDictionary::UI::*;
// The highest number in use. Raise it when adding a number above 47, or the assignment below runs
// past the array and the constant expression fails to compile.
constexpr int kLastUIIndex = 47;
// Holds 47 + 1 = 48 slots so that a stored number is the subscript itself, with slot 0 left
// unused. It is computed at compile time.
constexpr std::array<UISlot, kLastUIIndex + 1> kUIIndexes = [] {
    using U = TranslationsDictionary::UI;
    // Value initialization makes each slot a null pointer to member, so a number not assigned
    // below reads as "no member".
    std::array<UISlot, kLastUIIndex + 1> out{};
    // Templates store these numbers, so an assigned one must keep its member; a new member needs a
    // free number.
    out[1] = &U::TermsOfUseLabel;
    out[2] = &U::PrivacyPolicyLabel;
    out[5] = &U::LoadingScreenKey;
    out[6] = &U::TermsOfUseLink;
    out[7] = &U::PrivacyPolicyLink;
    // The numbers do not follow the names: 8 to 11 are descriptions 2 to 5, and description 1
    // comes last, at 12.
    out[8] = &U::LoadingScreenDiscription2;
    out[9] = &U::LoadingScreenDiscription3;
    out[10] = &U::LoadingScreenDiscription4;
    out[11] = &U::LoadingScreenDiscription5;
    out[12] = &U::LoadingScreenDiscription1;
    out[13] = &U::LoadingScreenWelcome;
    out[14] = &U::StartScreenStartStory;
    out[15] = &U::SrartScreenContinueStory;
    out[18] = &U::StoryName1;
    out[19] = &U::TapToContinue;
    out[20] = &U::FinalScreenEnd;
    out[21] = &U::FinalScreenThank;
    out[22] = &U::FinalScreenKey;
    out[23] = &U::FinalScreenBonusGift;
    out[24] = &U::FinalScreenBonusKey;
    // The credits run in step: CreditsMusic plus n sits at 26 + n, so CreditsMusic15 is at 41.
    out[26] = &U::CreditsMusic;
    out[27] = &U::CreditsMusic1;
    out[28] = &U::CreditsMusic2;
    out[29] = &U::CreditsMusic3;
    out[30] = &U::CreditsMusic4;
    out[31] = &U::CreditsMusic5;
    out[32] = &U::CreditsMusic6;
    out[33] = &U::CreditsMusic7;
    out[34] = &U::CreditsMusic8;
    out[35] = &U::CreditsMusic9;
    out[36] = &U::CreditsMusic10;
    out[37] = &U::CreditsMusic11;
    out[38] = &U::CreditsMusic12;
    out[39] = &U::CreditsMusic13;
    out[40] = &U::CreditsMusic14;
    out[41] = &U::CreditsMusic15;
    out[42] = &U::SrartScreenJoin;
    out[45] = &U::ClassmatesEvent1;
    out[46] = &U::ClassmatesEvent2;
    out[47] = &U::ClassmatesEvent3;
    return out;
}();

// The UI members that have no number in kUIIndexes: 71 rows less these 31 leaves the 40 numbered
// ones. The two lists are kept by hand and nothing compares them, so a new member needs either a
// number above or its name here; with neither, IsStaticLocale reports it as static although no
// number reaches it.
constexpr std::string_view kNotStatic[] = {
    "LoadingScreenHint1",   "LoadingScreenHint2",    "LoadingScreenHint3",   "LoadingScreenHint4",
    "LoadingScreenHint5",   "LoadingScreenHint6",    "LoadingScreenHint7",   "LoadingScreenHint8",
    "LoadingScreenHint9",   "LoadingScreenHint10",   "LoadingScreenHint11",  "LoadingScreenHint12",
    "LoadingScreenHint13",  "LoadingScreenHint14",   "LoadingScreenHint15",  "LoadingScreenHint16",
    "LoadingScreenHint17",  "ButtonChoose",          "CustomizationThink1",  "CustomizationAnswer1",
    "CustomizationAnswer2", "CustomizationHint1",    "CustomizationHint2",   "CustomizationHint3",
    "CustomizationHint4",   "CustomizationHint5",    "CustomizationHint6",   "LoadingLabel",
    "StartScreenRestart",   "StartScreenRestartYes", "StartScreenRestartNo",
};

}  // namespace

// The constructor is private, so Get() is the way to an instance, and it fills all members at
// once.
TranslationsDictionary::Name::Name() {
    Fill(*this, kNameEntries);
}
const TranslationsDictionary::Name& TranslationsDictionary::Name::Get() {
    // A function-local static is initialized once, on the first call, even when threads race to
    // it. The table it reads is constexpr, so the call also works during another file's static
    // initialization.
    static const Name set;
    return set;
}
// Reads only the table, so listing names and keys does not build the set or create any localized
// string.
std::span<const KeySetMember> TranslationsDictionary::Name::Members() {
    return MembersOf<Name>(kNameEntries);
}

// Fills the four notification strings together, so asking for one creates them all.
TranslationsDictionary::Notification::Notification() {
    Fill(*this, kNotificationEntries);
}
const TranslationsDictionary::Notification& TranslationsDictionary::Notification::Get() {
    static const Notification set;
    return set;
}
std::span<const KeySetMember> TranslationsDictionary::Notification::Members() {
    return MembersOf<Notification>(kNotificationEntries);
}

// Creates a string for each of the 71 rows, numbered or not, on the first UI::Get().
TranslationsDictionary::UI::UI() {
    Fill(*this, kUIEntries);
}
const TranslationsDictionary::UI& TranslationsDictionary::UI::Get() {
    static const UI set;
    return set;
}
std::span<const KeySetMember> TranslationsDictionary::UI::Members() {
    return MembersOf<UI>(kUIEntries);
}
// Takes the name used in code, not the key: "TapToContinue" gives true, "tap_to_continue" gives
// false because no row has that member name, and "ButtonChoose" gives false because it is in
// kNotStatic.
bool TranslationsDictionary::UI::IsStaticLocale(std::string_view member) {
    // Membership is established first, so that a name absent from both lists, such as an empty or
    // misspelled one, ends as false rather than passing for static.
    bool known = false;
    for (const auto& entry : kUIEntries) {
        known = known || entry.names.member == member;
    }
    for (auto name : kNotStatic) {
        if (name == member) {
            return false;
        }
    }
    return known;
}

// The first call builds the whole UI set, even if the mode then turns out to be unhandled. The
// result is a shared pointer to the set's own string, not a new one.
LocaleStringPtr UITranslations::GetCustomizeModeLocale(Logic::Settings::CustomizeMode mode) {
    using Logic::Settings::CustomizeMode;
    const auto& ui = TranslationsDictionary::UI::Get();
    // Having no default case lets the compiler warn when an enumerator is added without a label
    // here.
    switch (mode) {
        case CustomizeMode::BodyColor:
            return ui.CustomizationHint1;
        case CustomizeMode::EyesColor:
            return ui.CustomizationHint2;
        case CustomizeMode::HairStyle:
            return ui.CustomizationHint3;
        case CustomizeMode::HairColor:
            return ui.CustomizationHint4;
        case CustomizeMode::EmotionCircle:
            return ui.CustomizationHint5;
        case CustomizeMode::Frame:
            return ui.CustomizationHint6;
    }
    // Reached by a value outside the cases, for instance one cast from an integer; the message
    // carries its number.
    throw std::out_of_range("Unhandled mode: " + std::to_string(static_cast<int>(mode)));
}

// The upper bound comes from the table's size, so a row appended to kNameEntries becomes reachable
// without a change here.
LocaleStringPtr NameLocalesSets::GetLocale(int index) {
    // The size is cast to int to keep the comparison signed, as the index may be negative.
    if (index < 1 || index > static_cast<int>(std::size(kNameEntries))) {
        return nullptr;
    }
    // Numbers start at 1 and rows at 0, hence the subtraction: index 6 selects row 5,
    // CharacterСhristian. The row's slot is taken first and then applied to the set.
    return TranslationsDictionary::Name::Get().*kNameEntries[index - 1].slot;
}

// Works like the Name lookup with four rows: 0 and 5 give null, 4 gives the last row.
LocaleStringPtr NotificationLocalesSets::GetLocale(int index) {
    if (index < 1 || index > static_cast<int>(std::size(kNotificationEntries))) {
        return nullptr;
    }
    return TranslationsDictionary::Notification::Get().*kNotificationEntries[index - 1].slot;
}

// Takes two steps, number to pointer to member and then to the string. 13 gives
// LoadingScreenWelcome; 17 is within the bounds but its slot is null, so it gives null.
LocaleStringPtr UILocalesSets::GetLocale(int index) {
    // The order matters: the bounds are tested before the subscript, and the null slot before it
    // is applied below, since using a null pointer to member is undefined behavior.
    if (index < 1 || index > kLastUIIndex || kUIIndexes[index] == nullptr) {
        return nullptr;
    }
    return TranslationsDictionary::UI::Get().*kUIIndexes[index];
}

// The comparison is case-sensitive: "UI" with 13 finds a string, "ui" with 13 throws. A bad number
// is an ordinary null that StaticLocalizer::Start skips, while a bad set name is an exception it
// does not catch.
LocaleStringPtr LocalesSetsMatching::GetLocale(std::string_view localesSetKey, int index) {
    if (localesSetKey == "Name") {
        return NameLocalesSets::GetLocale(index);
    }
    if (localesSetKey == "UI") {
        return UILocalesSets::GetLocale(index);
    }
    if (localesSetKey == "Notification") {
        return NotificationLocalesSets::GetLocale(index);
    }
    throw std::invalid_argument("No Locale dict");
}

// The image is created on the first call and the same pointer is returned afterwards. The
// reference is to static storage, so it outlives the call.
const LocaleImagePtr& LocalizedImagesDictionary::Image::halcyraLogo() {
    static const LocaleImagePtr logo = LocalesImagesDictionary::Create("halcyra_logo");
    return logo;
}

}  // namespace Stories::Localization
