#pragma once
// A deterministic mix of what scanned files hold: runs of zeros, random
// bytes, ASCII words with spaces and punctuation, and UTF-16LE words. The
// same seed gives the same bytes on every machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarrow::bench {

class CorpusGenerator {
public:
    explicit CorpusGenerator(std::uint64_t seed) : state_(seed) {}

    // Fills out[0, n) with the next n bytes of the stream.
    void fill(char* out, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n) {
            if (left_ == 0)
                startSegment();
            const std::size_t take = left_ < n - done ? left_ : n - done;
            for (std::size_t i = 0; i < take; ++i)
                out[done + i] = nextByte();
            done += take;
            left_ -= take;
        }
    }

private:
    enum class Kind { Zeros, Random, Words, Utf16Words };

    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::size_t between(std::size_t low, std::size_t high) { return low + next() % (high - low + 1); }

    void startSegment()
    {
        switch (next() % 4) {
        case 0:
            kind_ = Kind::Zeros;
            left_ = between(64, 8192);
            break;
        case 1:
            kind_ = Kind::Random;
            left_ = between(16, 4096);
            break;
        case 2:
            kind_ = Kind::Words;
            left_ = between(64, 8192);
            break;
        default:
            kind_ = Kind::Utf16Words;
            left_ = between(32, 2048) * 2;
            break;
        }
        word_ = {};
        odd_ = false;
    }

    // The next character of running text: words, then a space or punctuation.
    char nextTextChar()
    {
        static constexpr std::array<std::string_view, 24> kWords = {
            "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "Error", "file",
            "cannot", "be", "opened", "Version", "3.14", "Copyright", "kernel32", "dll",
            "printf", "window", "Hello", "world", "data", "0x7FFF"};
        static constexpr std::string_view kSeparators = "       ,.;:!?()-_/\n\t\"'";
        if (word_.empty()) {
            word_ = kWords[next() % kWords.size()];
            return kSeparators[next() % kSeparators.size()];
        }
        const char c = word_.front();
        word_.remove_prefix(1);
        return c;
    }

    char nextByte()
    {
        switch (kind_) {
        case Kind::Zeros:
            return 0;
        case Kind::Random:
            return static_cast<char>(next());
        case Kind::Words:
            return nextTextChar();
        case Kind::Utf16Words:
            odd_ = !odd_;
            return odd_ ? nextTextChar() : '\0';
        }
        return 0;
    }

    std::uint64_t state_;
    Kind kind_ = Kind::Zeros;
    std::size_t left_ = 0;
    std::string_view word_;
    bool odd_ = false;
};

}  // namespace quarrow::bench
