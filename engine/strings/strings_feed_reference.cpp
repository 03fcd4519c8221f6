#include "strings/strings_tracks.h"

namespace quarrow::detail {

// The plain loop every other path must agree with: each byte in turn, and
// each UTF-16 unit once its second byte arrives.
void stringsFeedReference(StringTracks& t, const std::uint8_t* bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = bytes[i];
        const std::uint64_t at = t.position + i;
        if (t.single) {
            if (t.accepted[c])
                t.single->appendChar(c, at);
            else
                t.single->close();
        }
        if (t.hasPrevious) {
            const std::uint64_t unit = at - 1;
            if (StringTrack* le = t.le[unit & 1]) {
                if (c == 0 && t.accepted[t.previous])
                    le->appendChar(t.previous, unit);
                else
                    le->close();
            }
            if (StringTrack* be = t.be[unit & 1]) {
                if (t.previous == 0 && t.accepted[c])
                    be->appendChar(c, unit);
                else
                    be->close();
            }
        }
        t.previous = c;
        t.hasPrevious = true;
    }
    t.position += n;
}

}  // namespace quarrow::detail
