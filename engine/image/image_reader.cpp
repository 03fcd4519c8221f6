/*
 * Opens an EWF spec with the EWF reader and any other format as raw.
 */
#include "image/image_reader.h"

namespace quarrow {

std::unique_ptr<ImageReader> openImage(const ImageSpec& spec)
{
    if (spec.format == ImageFormat::Ewf)
        return openEwfImage(spec);
    return openRawImage(spec);
}

}  // namespace quarrow
