#pragma once
// Places in the text of a charset run (--charset), which the strings mode
// hands on as UTF-8 whatever the charset: the distance from the run's start
// to a character is the sum of the lengths its characters had in the
// charset's own bytes.

#include "find/text_run.h"
#include "text/charsets.h"
#include "text/decoders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quarrow {

class CharsetPositions final : public TextPositions {
public:
    CharsetPositions();
    ~CharsetPositions() override;

    // Points at the run's UTF-8 text, in the charset at `charset` in
    // charsets(); the text must stay valid while distances are asked.
    void bind(std::uint8_t charset, std::string_view text);
    std::uint64_t distanceOf(std::size_t index) const override;

    // The bytes of the charset's ASCII characters, the unit the PEM lines
    // measure gaps in.
    static unsigned unitBytes(std::uint8_t charset);

    // Whether a charset's characters all take as many bytes, in which case a
    // run needs no positions: utf-8 keeps its bytes as found.
    static bool sameAsText(std::uint8_t charset);

private:
    std::size_t lengthOf(char32_t character, char32_t before) const;

    const Charset* charset_ = nullptr;
    std::string_view text_;
    // Asked in order, the distances of a run's finds are walked to once.
    mutable std::size_t lastIndex_ = 0;
    mutable std::uint64_t lastDistance_ = 0;
    mutable char32_t lastCharacter_ = 0;
    mutable std::vector<std::unique_ptr<MultiByteLengths>> multiByte_;  // by charset, made when first needed
};

}  // namespace quarrow
