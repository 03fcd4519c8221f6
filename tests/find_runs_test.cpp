// The run loops of the finders' triggers: every loop this CPU runs against
// the plain reference, on texts whose runs start and end at every position
// within the AVX2 loop's 64-byte blocks, and on random texts.
#include "find/run_scan.h"

#include <gtest/gtest.h>

#include <random>

namespace quarrow {
namespace {

std::vector<RunClass> someClasses()
{
    std::vector<RunClass> classes;
    const auto make = [&](std::string_view members, std::size_t length) {
        RunClass c;
        for (char ch : members)
            c.member[static_cast<unsigned char>(ch)] = true;
        c.length = length;
        classes.push_back(c);
    };
    make("0123456789", 13);
    make("0123456789abcdefABCDEF", 32);
    make("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/", 18);
    make("a", 1);
    make("ab", 64);
    make("0123456789.", 7);
    return classes;
}

std::vector<ScanPath> pathsHere()
{
    std::vector<ScanPath> paths;
    for (ScanPath path : {ScanPath::Portable, ScanPath::Avx2}) {
        if (scanPathSupported(path))
            paths.push_back(path);
    }
    return paths;
}

void expectAgreement(const TextBatch& batch, const std::string& what)
{
    const auto classes = someClasses();
    std::vector<std::uint16_t> want, got;
    RunScan(classes, ScanPath::Reference).scan(batch, batch.size(), want);
    for (ScanPath path : pathsHere()) {
        RunScan(classes, path).scan(batch, batch.size(), got);
        EXPECT_EQ(got, want) << what << " (" << scanPathName(path) << ")";
    }
}

TEST(FindRunsTest, RunsAtEveryPlaceOfABlockAndOfTheirText)
{
    // Runs just long enough and one short, starting at every offset of two
    // blocks, in texts that begin at every offset of a block.
    const std::string fills[] = {"1234567890123", "123456789012", std::string(64, 'a'), std::string(63, 'b') + "a",
                                 "1.2.3.4", "0123456789abcdef0123456789ABCDEF"};
    for (std::size_t lead = 0; lead < 64; lead += 7) {
        TextBatch batch;
        batch.add(std::string(lead, '#'));
        for (const std::string& fill : fills) {
            for (std::size_t at = 0; at < 130; at += 3)
                batch.add(std::string(at, '-') + fill + std::string(130 - at, '-'));
        }
        expectAgreement(batch, "lead " + std::to_string(lead));
    }
}

TEST(FindRunsTest, RandomTexts)
{
    std::mt19937 random(5);
    const std::string alphabet = "0123456789abcdefABXYZ.+/ -\x80\xff";
    for (int round = 0; round < 20; ++round) {
        TextBatch batch;
        for (int t = 0; t < 200; ++t) {
            std::string text;
            const std::size_t length = random() % 300;
            // Long stretches of one character, so runs happen.
            while (text.size() < length)
                text.append(1 + random() % 40, alphabet[random() % alphabet.size()]);
            batch.add(text);
        }
        expectAgreement(batch, "round " + std::to_string(round));
    }
}

}  // namespace
}  // namespace quarrow
