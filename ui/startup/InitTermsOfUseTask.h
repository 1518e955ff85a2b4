#pragma once

// The start-up step that asks the player to accept the terms of use and the
// privacy policy: once for every text version (and language) of the two, shown
// again when either text changes. Every accepted version is remembered in the
// preferences, as comma-separated decimal hashes of the texts:
//   "termOfUse"     the translations of "terms_of_use_label" accepted so far
//   "privacyPolicy" the translations of "privacy_policy_label"
// It lives beside the windows because it shows one; ui sits above
// framework/startup.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "framework/startup/ServicesTask.h"

namespace Engine {
class Preferences;
}

namespace Stories::Startup {

// FNV-1a over the text's UTF-8 bytes, as the signed 32-bit value the preferences
// keep: stable across runs, machines and builds.
std::int32_t TextHash(std::string_view text);

// The hashes of a preferences value ("123,-45,678"). What is no whole number in the
// range of a 32-bit integer is skipped; at most kMaxAcceptedHashes are read, so a
// damaged value costs no more than an honest one.
std::set<std::int32_t> ParseAcceptedHashes(std::string_view text);
std::string FormatAcceptedHashes(const std::set<std::int32_t>& hashes);
inline constexpr std::size_t kMaxAcceptedHashes = 1000;

class InitTermsOfUseTask final : public ServicesTask {
public:
    static constexpr const char* kTermsKey = "termOfUse";
    static constexpr const char* kPolicyKey = "privacyPolicy";

    InitTermsOfUseTask() : ServicesTask("InitTermsOfUseTask") {}

    int Weight() override { return 2; }

    // Whether the window was shown in this run (tests and the transcript).
    bool AskedThisRun() const { return _asked; }

protected:
    void DoStart() override;
    // Remembers both current texts as accepted, then completes.
    void Done() override;

private:
    Engine::Preferences& Preferences();

    std::int32_t _termsHash = 0;
    std::int32_t _policyHash = 0;
    std::set<std::int32_t> _terms;
    std::set<std::int32_t> _policy;
    bool _asked = false;
};

}  // namespace Stories::Startup
