// The accepted terms of use and privacy policy as the preferences keep them:
// comma-separated decimal hashes, read at every start.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "ui/startup/InitTermsOfUseTask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Stories::Startup;
    const auto hashes = ParseAcceptedHashes(StoriesFuzz::Text(data, size));
    if (hashes.size() > kMaxAcceptedHashes) {
        StoriesFuzz::Broken("more hashes read than the limit");
    }
    // What is written back reads back the same.
    if (ParseAcceptedHashes(FormatAcceptedHashes(hashes)) != hashes) {
        StoriesFuzz::Broken("written hashes read back differently");
    }
    return 0;
}
