#pragma once
// Strings kept aside while the map of a disk image is made, in one block of
// a fixed size taken once: each string's fields and then its text, one after
// another. Growing a vector and a string instead cost a page fault for every
// page touched, twice over with their copies, which on a scan of a few
// tenths of a second was as much as placing the strings.

#include "strings/found_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quarrow::cli {

class HeldStrings {
public:
    explicit HeldStrings(std::size_t byteBudget) : budget_(byteBudget) {}

    // False, with nothing kept, when the string does not fit in the budget.
    bool hold(const FoundString& string);
    // Each string held, in order, as a FoundString valid during the call.
    template <class Take>
    void forEach(Take&& take) const;
    // Gives the block back.
    void clear();

private:
    struct Fields {
        std::uint64_t offset;
        std::uint32_t length;
        ScriptCode script;
        StringEncoding encoding;
        std::uint8_t charset;
        bool continues;
        bool afterCutSequence;
    };
    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    void allocate();

    std::size_t budget_;
    std::unique_ptr<char[], Free> block_;
    std::size_t used_ = 0;
};

template <class Take>
void HeldStrings::forEach(Take&& take) const
{
    std::size_t at = 0;
    while (at < used_) {
        Fields fields;
        std::memcpy(&fields, block_.get() + at, sizeof fields);
        at += sizeof fields;
        FoundString string{fields.offset, fields.encoding, std::string_view(block_.get() + at, fields.length),
                           fields.continues};
        string.afterCutSequence = fields.afterCutSequence;
        string.charset = fields.charset;
        string.script = fields.script;
        take(string);
        at += fields.length;
    }
}

}  // namespace quarrow::cli
