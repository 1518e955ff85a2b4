#pragma once

// The fixed sets of translation keys the game's code refers to by name, the
// numbered lookups scene components label themselves with, and the localized
// logo.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocaleImage.h"
#include "localization/LocaleString.h"
#include "scheme/Enums.h"

namespace Stories::Localization {

using LocaleStringPtr = std::shared_ptr<const Vesk::Localization::ILocaleString>;
using LocaleImagePtr = std::shared_ptr<const Vesk::Localization::ILocaleImage>;

// Data that names its own locale keys (for tools that generate locale files).
class ILocaleGenerateData {
public:
    virtual ~ILocaleGenerateData() = default;
    virtual const std::string& Id() const = 0;
    virtual std::vector<std::string> Locales() const = 0;
};

// One member of a key set: its name in code and its key.
struct KeySetMember {
    std::string_view member;
    std::string_view key;
};

// Each set's members are localized strings made together, on the first use of
// the set, and kept for the process. Get() gives the set.
struct TranslationsDictionary {
    class Name : public Vesk::Localization::LocalesDictionary {
    public:
        static const Name& Get();
        // The members in declaration order, with their keys.
        static std::span<const KeySetMember> Members();

        LocaleStringPtr CharacterMainheroine, CharacterBoss, CharacterTaxist,
            CharacterStevenunknown, CharacterSteven,
            // The letter after "Character" is the Cyrillic capital es, and the key
            // spells the Cyrillic small es: "character_\u0441hristian".
            CharacterСhristian, CharacterSheriff, CharacterJoe, CharacterHelper, CharacterWitch;

    private:
        Name();
    };

    class Notification : public Vesk::Localization::LocalesDictionary {
    public:
        static const Notification& Get();
        static std::span<const KeySetMember> Members();

        LocaleStringPtr BackInGameTitle, BackInGameDiscription, BackInGameDayTitle,
            BackInGameDayDiscription;

    private:
        Notification();
    };

    class UI : public Vesk::Localization::LocalesDictionary {
    public:
        static const UI& Get();
        static std::span<const KeySetMember> Members();

        LocaleStringPtr LoadingScreenWelcome, LoadingScreenDiscription1, LoadingScreenDiscription2,
            LoadingScreenDiscription3, LoadingScreenDiscription4, LoadingScreenDiscription5,
            LoadingScreenKey, TermsOfUseLink, PrivacyPolicyLink, TermsOfUseLabel,
            PrivacyPolicyLabel, LoadingScreenHint1, LoadingScreenHint2, LoadingScreenHint3,
            LoadingScreenHint4, LoadingScreenHint5, LoadingScreenHint6, LoadingScreenHint7,
            LoadingScreenHint8, LoadingScreenHint9, LoadingScreenHint10, LoadingScreenHint11,
            LoadingScreenHint12, LoadingScreenHint13, LoadingScreenHint14, LoadingScreenHint15,
            LoadingScreenHint16, LoadingScreenHint17, StartScreenStartStory,
            SrartScreenContinueStory, SrartScreenJoin, ButtonChoose, CustomizationThink1,
            CustomizationAnswer1, CustomizationAnswer2, CustomizationHint1, CustomizationHint2,
            CustomizationHint3, CustomizationHint4, CustomizationHint5, CustomizationHint6,
            TapToContinue, FinalScreenEnd, FinalScreenThank, FinalScreenKey, FinalScreenBonusGift,
            FinalScreenBonusKey, LoadingLabel, StoryName1, StartScreenRestart,
            StartScreenRestartYes, StartScreenRestartNo, CreditsMusic, CreditsMusic1, CreditsMusic2,
            CreditsMusic3, CreditsMusic4, CreditsMusic5, CreditsMusic6, CreditsMusic7,
            CreditsMusic8, CreditsMusic9, CreditsMusic10, CreditsMusic11, CreditsMusic12,
            CreditsMusic13, CreditsMusic14, CreditsMusic15, ClassmatesEvent1, ClassmatesEvent2,
            ClassmatesEvent3;

        // Whether the member carries the static-set marker (the labels scene
        // components set by number): all but the loading hints, ButtonChoose, the
        // customization thought, answers and hints, LoadingLabel and the restart
        // members.
        static bool IsStaticLocale(std::string_view member);

    private:
        UI();
    };
};

// The label of a customization screen's mode: BodyColor -> CustomizationHint1,
// EyesColor -> 2, HairStyle -> 3, HairColor -> 4, EmotionCircle -> 5, Frame -> 6.
// Any other value throws std::out_of_range "Unhandled mode: <name or number>".
class UITranslations : public Vesk::Localization::LocalesDictionary {
public:
    static LocaleStringPtr GetCustomizeModeLocale(Logic::Settings::CustomizeMode mode);
};

// The numbered lookups: an index gives a set's member, or none.
struct NameLocalesSets {
    // 1 to 10: the Name set in declaration order.
    static LocaleStringPtr GetLocale(int index);
};
struct NotificationLocalesSets {
    // 1 to 4: the Notification set in declaration order.
    static LocaleStringPtr GetLocale(int index);
};
struct UILocalesSets {
    // The stable numbers stored in scene components (not positions in the set):
    // 1 TermsOfUseLabel ... 47 ClassmatesEvent3; none for 3, 4, 16, 17, 25, 43, 44
    // and anything outside 1 to 47.
    static LocaleStringPtr GetLocale(int index);
};

struct LocalesSetsMatching {
    // "Name", "UI", "Notification" (exact). Another set name throws
    // std::invalid_argument "No Locale dict".
    static LocaleStringPtr GetLocale(std::string_view localesSetKey, int index);
};

struct LocalizedImagesDictionary {
    class Image : public Vesk::Localization::LocalesImagesDictionary {
    public:
        // The game's logo on the loading screen, key "halcyra_logo".
        static const LocaleImagePtr& halcyraLogo();
    };
};

}  // namespace Stories::Localization
