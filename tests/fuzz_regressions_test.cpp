// Replays the fuzz seed corpus and every kept crash input through the same
// checks the fuzz targets run, so a fixed finding stays fixed.
#include "checks/charset_agreement.h"
#include "checks/decode_agreement.h"
#include "checks/find_agreement.h"
#include "checks/integer_agreement.h"
#include "checks/scan_agreement.h"
#include "checks/search_agreement.h"
#include "checks/strings_agreement.h"
#include "checks/walk_records_agreement.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quarrow {
namespace {

using Check = std::string (*)(const std::uint8_t*, std::size_t);

// Pairs a target's folder name with the check that target runs; the test below expects the check
// to return an empty string for every input, and any other string is the failure text it prints.
struct FuzzTarget {
    const char* name;
    Check check;
};

TEST(FuzzRegressionsTest, EveryKeptInputPasses)
{
    // Inputs are looked for under root/corpus/<target> and root/regressions/<target>, where the
    // folder names match the names listed below.
    const std::filesystem::path root = QUARROW_FUZZ_DIR;
    int replayed = 0;
    for (const FuzzTarget& target : {FuzzTarget{"charset_fuzz", fuzz::charsetDisagreement},
                                     FuzzTarget{"decode_fuzz", fuzz::decodeDisagreement},
                                     FuzzTarget{"find_fuzz", fuzz::findDisagreement},
                                     FuzzTarget{"integer_text_fuzz", fuzz::integerDisagreement},
                                     FuzzTarget{"row_search_fuzz", fuzz::searchDisagreement},
                                     FuzzTarget{"scan_paths_fuzz", fuzz::scanDisagreement},
                                     FuzzTarget{"strings_fuzz", fuzz::stringsDisagreement},
                                     FuzzTarget{"walk_records_fuzz", fuzz::walkRecordsDisagreement}}) {
        for (const char* folder : {"corpus", "regressions"}) {
            const auto dir = root / folder / target.name;
            // A target with no folder of one kind is skipped rather than failed; the count checked
            // at the end catches a root where nothing was found at all.
            if (!std::filesystem::exists(dir))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                const std::string bytes = testing::readWholeFile(entry.path().string());
                // The file's bytes go to the check unchanged, and the path streamed after the
                // expectation names the input that broke it.
                EXPECT_EQ(target.check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
                    << entry.path();
                ++replayed;
            }
        }
    }
    // Without this, a wrong or empty fuzz directory would replay nothing and the test would still
    // pass.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace quarrow
