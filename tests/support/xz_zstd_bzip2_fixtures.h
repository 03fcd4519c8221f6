#pragma once
// Small xz, zstd and bzip2 streams made on the spot with the libraries'
// own encoders, and bombs of zeros compressed a piece at a time so the
// zeros never sit in memory whole.

#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarrow::testing {

inline std::string xzStream(std::string_view data, std::uint32_t preset = 6)
{
    std::string out(lzma_stream_buffer_bound(data.size()), '\0');
    std::size_t written = 0;
    if (lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                                data.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written,
                                out.size()) != LZMA_OK)
        throw std::runtime_error("lzma_easy_buffer_encode");
    out.resize(written);
    return out;
}

inline std::string zstdFrame(std::string_view data, int level = 3)
{
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const std::size_t written = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
    if (ZSTD_isError(written))
        throw std::runtime_error("ZSTD_compress");
    out.resize(written);
    return out;
}

// blockSize100k from 1 to 9: the bytes per block, in 100 kB.
inline std::string bzip2Stream(std::string_view data, int blockSize100k = 9)
{
    std::string out(data.size() + data.size() / 100 + 600, '\0');
    auto written = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &written, const_cast<char*>(data.data()),
                                 static_cast<unsigned>(data.size()), blockSize100k, 0, 0) != BZ_OK)
        throw std::runtime_error("BZ2_bzBuffToBuffCompress");
    out.resize(written);
    return out;
}

// `totalZeros` zero bytes as one xz stream (preset 0) or one zstd frame
// (level 1), compressed one MiB at a time.
inline std::string xzZeroBomb(std::uint64_t totalZeros)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_easy_encoder(&stream, 0, LZMA_CHECK_CRC32) != LZMA_OK)
        throw std::runtime_error("lzma_easy_encoder");
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string piece(1 << 16, '\0');
    std::uint64_t left = totalZeros;
    for (;;) {
        if (stream.avail_in == 0 && left > 0) {
            const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
            stream.next_in = reinterpret_cast<const std::uint8_t*>(zeros.data());
            stream.avail_in = n;
            left -= n;
        }
        stream.next_out = reinterpret_cast<std::uint8_t*>(piece.data());
        stream.avail_out = piece.size();
        const lzma_ret status = lzma_code(&stream, left == 0 && stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        out.append(piece.data(), piece.size() - stream.avail_out);
        if (status == LZMA_STREAM_END)
            break;
        if (status != LZMA_OK) {
            lzma_end(&stream);
            throw std::runtime_error("lzma_code");
        }
    }
    lzma_end(&stream);
    return out;
}

inline std::string zstdZeroBomb(std::uint64_t totalZeros)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 1);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string piece(ZSTD_CStreamOutSize(), '\0');
    std::uint64_t left = totalZeros;
    for (;;) {
        const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        left -= n;
        const ZSTD_EndDirective mode = left == 0 ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer input{zeros.data(), n, 0};
        std::size_t remaining = 0;
        do {
            ZSTD_outBuffer output{piece.data(), piece.size(), 0};
            remaining = ZSTD_compressStream2(context, &output, &input, mode);
            if (ZSTD_isError(remaining)) {
                ZSTD_freeCCtx(context);
                throw std::runtime_error("ZSTD_compressStream2");
            }
            out.append(piece.data(), output.pos);
        } while (mode == ZSTD_e_end ? remaining != 0 : input.pos < input.size);
        if (left == 0)
            break;
    }
    ZSTD_freeCCtx(context);
    return out;
}

// A zstd frame by hand: a window of 2^windowLog bytes, no content size, and
// one block that repeats `byte` `count` times (count below 2^21).
inline std::string zstdRepeatFrame(int windowLog, char byte, std::uint32_t count)
{
    std::string out("\x28\xb5\x2f\xfd", 4);
    out.push_back('\0');                                          // frame header: nothing optional
    out.push_back(static_cast<char>((windowLog - 10) << 3));     // window: 2^(10 + exponent)
    const std::uint32_t block = 1u | (1u << 1) | (count << 3);  // last, repeat, its length
    for (int shift = 0; shift < 24; shift += 8)
        out.push_back(static_cast<char>((block >> shift) & 0xff));
    out.push_back(byte);
    return out;
}

}  // namespace quarrow::testing
