#pragma once
// quarrow-strings' work as jobs for the pool: each named file (or each file
// found with -r) in order, small files in batches so that a folder of many
// small files keeps every worker busy, and a large file in pages cut where no
// string spans. Each job does for its files what GNU strings does for one:
// the same checks in the same order, the same messages, then the strings of
// the whole file or, with -d, of its loaded sections.

#include "parallel/job_runner.h"
#include "parallel/strings_pages.h"
#include "strings_cli/gnu_command_line.h"
#include "strings_cli/gnu_printer.h"
#include "strings/strings_scan.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace quarrow::gnu {

// What every job of one run shares.
struct StringsRun {
    StringsRun(std::string program, const Settings& settings);

    std::string program;
    const Settings& settings;
    PrintFormat format;
    StringsOptions options;
    unsigned threads = 1;
    // Files larger than a page are scanned in pages, each a job.
    bool paging = false;
    std::uint64_t pageSize = 0;
    std::unique_ptr<StringsCutRule> cuts;
    std::atomic<bool> failed{false};
};

std::unique_ptr<JobSource> makeStringsJobs(StringsRun& run);

}  // namespace quarrow::gnu
