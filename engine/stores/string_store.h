#pragma once
// The strings of a strings-mode scan, kept compactly for the window: all
// texts back to back in one buffer, and per string its offset, where its text
// begins, its length and its encoding, in parallel arrays (21 bytes per
// string plus its text; no allocation per string). A scan that looks inside
// compressed data adds each string's origin: 9 bytes more per string.
// Beside them, what the window shows of a string's text: its charset, its
// main script and the kinds of finds it holds (7 bytes more).

#include "stores/growing_array.h"
#include "strings/found_string.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Where a run of the store's strings came from, when a run reads several
// files or a disk image mapped to its files: strings from `first` on (up to
// the next source's first) are those of `path`, and `places`, when set, says
// which of the image's files holds each one by its offset. Kept per file,
// not per string: a string's file and place cost it nothing.
struct StringSource {
    std::size_t first = 0;
    std::string path;
    std::shared_ptr<const PlaceFinder> places;
};

class StringStore {
public:
    std::size_t count() const { return offsets_.size(); }

    std::uint64_t offset(std::size_t i) const { return offsets_[i]; }
    StringEncoding encoding(std::size_t i) const { return static_cast<StringEncoding>(encodings_[i]); }
    std::string_view text(std::size_t i) const { return {texts_.data() + starts_[i], lengths_[i]}; }
    // Charset runs: the charset's place in charsets() (text/charsets.h).
    std::uint8_t charset(std::size_t i) const { return charsets_[i]; }
    // The main script: the scan's for a charset run; kNoScript for the
    // others until setScript() gives it.
    ScriptCode script(std::size_t i) const { return scripts_[i]; }
    void setScript(std::size_t i, ScriptCode script) { scripts_[i] = script; }
    // The kinds of finds the text holds, as KindSet's bits (find/find_kind.h);
    // 0 until setKinds() gives them.
    std::uint32_t kinds(std::size_t i) const { return kinds_[i]; }
    void setKinds(std::size_t i, std::uint32_t kinds) { kinds_[i] = kinds; }
    // Where string i lies when the scan looked inside compressed data (each
    // of its strings has an origin then), else nothing.
    std::optional<Origin> origin(std::size_t i) const;
    // String i as the scan reports one (a run that came in pieces is whole
    // here), for writing it as a record.
    FoundString at(std::size_t i) const;

    void clear();

    // The strings appended from now on come from `path` (and lie in the
    // files of `places`, when set); a string never runs on from the last
    // source into this one.
    void beginSource(std::string path, std::shared_ptr<const PlaceFinder> places = {});
    const std::vector<StringSource>& sources() const { return sources_; }
    // The source of string i; nullptr when none was begun before it.
    const StringSource* sourceOf(std::size_t i) const;
    // Some source is a disk image mapped to its files.
    bool mapped() const { return mappedSources_ != 0; }
    // The place of string i's first character in its image; an empty place
    // when its source is not mapped. The path lives as long as the source.
    FilePlace place(std::size_t i) const;

    // Adds a string, or extends the last one when the previous piece said it
    // continues. Throws Error("Unable to insert a line") when memory runs out
    // or a text would pass 4 GiB; the store is unchanged then.
    void append(const FoundString& found);

    // Bytes of memory the store has allocated.
    std::uint64_t bytesHeld() const;

private:
    // Grown in place, so millions of strings cost no copying; the address
    // space set aside is far beyond any file's strings.
    GrowingArray<char> texts_{std::uint64_t{1} << 40};
    GrowingArray<std::uint64_t> offsets_{std::uint64_t{1} << 38};
    GrowingArray<std::uint64_t> starts_{std::uint64_t{1} << 38};
    GrowingArray<std::uint32_t> lengths_{std::uint64_t{1} << 37};
    GrowingArray<std::uint8_t> encodings_{std::uint64_t{1} << 35};
    // Origins, for the strings of a scan that gave them: the decoded offset,
    // and the container as its place in containers_ (0: the file's own).
    GrowingArray<std::uint64_t> decodedOffsets_{std::uint64_t{1} << 38};
    GrowingArray<std::uint8_t> containerIndexes_{std::uint64_t{1} << 35};
    std::vector<const char*> containers_{nullptr};
    GrowingArray<std::uint8_t> charsets_{std::uint64_t{1} << 35};
    GrowingArray<ScriptCode> scripts_{std::uint64_t{1} << 36};
    GrowingArray<std::uint32_t> kinds_{std::uint64_t{1} << 37};
    bool lastContinues_ = false;
    std::vector<StringSource> sources_;  // by first
    std::size_t mappedSources_ = 0;
};

// Feeds a strings scan into a StringStore.
class StringStoreSink : public StringSink {
public:
    explicit StringStoreSink(StringStore& store) : store_(store) {}
    void found(const FoundString& string) override { store_.append(string); }

private:
    StringStore& store_;
};

}  // namespace quarrow
