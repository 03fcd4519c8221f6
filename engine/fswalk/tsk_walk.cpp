/*
 * Runs The Sleuth Kit over an ImageReader and streams every byte range it can name into a
 * WalkWriter. walkWithTsk wraps the reader as an external TSK image and opens the volume system;
 * if there is none, it treats the whole image as one volume. Each allocated partition goes through
 * walkVolume, and partition tables and unallocated gaps become Table-layer extents. For each
 * volume, FsWalk first marks every block as Metadata or Unallocated, then locates the NTFS MFT,
 * and only then walks the directories to lay file runs and resident attributes over those blocks.
 * Every volume is flushed as soon as it is closed.
 */
#include "fswalk/tsk_walk.h"

#include <tsk/libtsk.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quarrow {
namespace {

// The image as The Sleuth Kit sees it: TSK_IMG_INFO first, then our reader.
struct ExternalImage {
    // Must stay the first member: TSK hands this TSK_IMG_INFO pointer to the callbacks, and
    // readImage casts it back to ExternalImage to reach reader.
    TSK_IMG_INFO info;
    ImageReader* reader;
};

ssize_t readImage(TSK_IMG_INFO* img, TSK_OFF_T offset, char* buffer, size_t length)
{
    // A negative offset gets -1, and any exception from the reader also becomes -1, so nothing is
    // thrown through the C library.
    auto* self = reinterpret_cast<ExternalImage*>(img);
    if (offset < 0)
        return -1;
    try {
        return static_cast<ssize_t>(self->reader->readAt(static_cast<std::uint64_t>(offset), buffer, length));
    } catch (...) {
        return -1;
    }
}

// The reader belongs to the caller of walkWithTsk, so closing the TSK image releases nothing here.
void closeImage(TSK_IMG_INFO*) {}
void describeImage(TSK_IMG_INFO*, FILE*) {}

// One file system: every block's kind, then every named file's bytes.
class FsWalk {
public:
    FsWalk(TSK_FS_INFO* fs, WalkWriter& out, std::uint64_t volumeStart, std::uint64_t volumeEnd)
        : fs_(fs), out_(out), volumeStart_(volumeStart), volumeEnd_(volumeEnd)
    {
    }

    void run()
    {
        // Block kinds go out first at the Blocks layer; file runs emitted later at a finer layer
        // win where they overlap.
        walkBlocks();
        // Has to run before the directory walk, because emitResident needs the MFT record size and
        // runs that this sets.
        findMft();
        const int flags = TSK_FS_DIR_WALK_FLAG_ALLOC | TSK_FS_DIR_WALK_FLAG_UNALLOC | TSK_FS_DIR_WALK_FLAG_RECURSE |
                          TSK_FS_DIR_WALK_FLAG_NOORPHAN;
        if (tsk_fs_dir_walk(fs_, fs_->root_inum, static_cast<TSK_FS_DIR_WALK_FLAG_ENUM>(flags), &FsWalk::onFile,
                            this) != 0) {
            out_.note(std::string("the file walk stopped early: ") + tsk_error_get());
            tsk_error_reset();
        }
    }

private:
    // An extent in image bytes, cut to the volume (a damaged file system
    // can point anywhere).
    void emit(std::uint64_t start, std::uint64_t length, std::uint64_t fileOffset, std::uint32_t path, FsState state,
              ExtentLayer layer)
    {
        // Ranges starting outside the volume, or empty ones, are dropped, and a range that runs
        // past the end is shortened: with volumeEnd_ 1000, start 900 and length 300, 100 bytes go
        // out.
        if (start >= volumeEnd_ || length == 0 || start < volumeStart_)
            return;
        length = std::min(length, volumeEnd_ - start);
        out_.extent(start, length, fileOffset, path, state, layer);
    }

    // ---- blocks: metadata, unallocated, or content of no named file
    void walkBlocks()
    {
        // Every block is asked for, allocated or not, content or metadata; AONLY asks for
        // addresses only, so no block contents are read.
        const int flags = TSK_FS_BLOCK_WALK_FLAG_ALLOC | TSK_FS_BLOCK_WALK_FLAG_UNALLOC | TSK_FS_BLOCK_WALK_FLAG_CONT |
                          TSK_FS_BLOCK_WALK_FLAG_META | TSK_FS_BLOCK_WALK_FLAG_AONLY;
        if (tsk_fs_block_walk(fs_, fs_->first_block, fs_->last_block_act, static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(flags),
                              &FsWalk::onBlock, this) != 0) {
            // A failed block walk still keeps the runs already gathered; its error is cleared so
            // it does not carry over into later TSK calls.
            tsk_error_reset();
        }
        // Emits the final run, which no later block would close.
        endBlockRun();
    }

    static TSK_WALK_RET_ENUM onBlock(const TSK_FS_BLOCK* block, void* self)
    {
        static_cast<FsWalk*>(self)->block(block->addr, block->flags);
        return TSK_WALK_CONT;
    }

    void block(TSK_DADDR_T addr, int flags)
    {
        // Allocated content that no named file claims is the file system's
        // own (a journal, an orphan): metadata.
        const FsState state = (flags & TSK_FS_BLOCK_FLAG_UNALLOC) ? FsState::Unallocated : FsState::Metadata;
        // Consecutive blocks of the same state merge into one run. For example, Metadata blocks
        // 10, 11 and 12 followed by Unallocated block 13 emit the run 10 to 12 and start a new run
        // at 13.
        if (runLength_ != 0 && (addr != runStart_ + runLength_ || state != runState_))
            endBlockRun();
        if (runLength_ == 0) {
            runStart_ = addr;
            runState_ = state;
        }
        ++runLength_;
    }

    void endBlockRun()
    {
        // Block numbers are relative to the file system: with offset 1048576, block 100 and a
        // block size of 4096, the run starts at image byte 1458176.
        if (runLength_ != 0)
            emit(fs_->offset + runStart_ * fs_->block_size, runLength_ * fs_->block_size, 0, 0, runState_,
                 ExtentLayer::Blocks);
        runLength_ = 0;
    }

    // ---- NTFS: where MFT records lie, for files held inside them
    void findMft()
    {
        if (!TSK_FS_TYPE_ISNTFS(fs_->ftype))
            return;
        char boot[512];
        // Reads the NTFS boot sector. The fields used are bytes per sector at 0x0b, sectors per
        // cluster at 0x0d, and clusters per MFT record at 0x40.
        if (tsk_fs_read(fs_, 0, boot, sizeof boot) != static_cast<ssize_t>(sizeof boot))
            return;
        const unsigned sectorSize = static_cast<unsigned char>(boot[0x0b]) | (static_cast<unsigned char>(boot[0x0c]) << 8);
        const unsigned sectorsPerCluster = static_cast<unsigned char>(boot[0x0d]);
        const auto perRecord = static_cast<signed char>(boot[0x40]);
        // A negative byte means the record holds 2^-n bytes (for example -10 gives 1024); a
        // positive one counts clusters, so 1 with 512-byte sectors and 8 sectors per cluster gives
        // 4096.
        mftRecordSize_ = perRecord < 0 ? (perRecord >= -31 ? (1ull << -perRecord) : 0)
                                       : std::uint64_t{static_cast<unsigned>(perRecord)} * sectorSize * sectorsPerCluster;
        // Sizes outside 256 to 65536 bytes leave the size at 0, which turns off the lookup of
        // resident attributes.
        if (mftRecordSize_ < 256 || mftRecordSize_ > 65536)
            mftRecordSize_ = 0;
        // MFT entry 0 describes the MFT itself; the runs of its non-resident data attribute map
        // MFT blocks to file-system blocks.
        TSK_FS_FILE* mft = tsk_fs_file_open_meta(fs_, nullptr, 0);
        if (!mft) {
            tsk_error_reset();
            return;
        }
        if (const TSK_FS_ATTR* data = tsk_fs_file_attr_get_type(mft, TSK_FS_ATTR_TYPE_NTFS_DATA, 0, 0);
            data && (data->flags & TSK_FS_ATTR_NONRES)) {
            for (const TSK_FS_ATTR_RUN* run = data->nrd.run; run; run = run->next)
                mftRuns_.push_back({run->offset, run->addr, run->len});
        }
        tsk_error_reset();
        tsk_fs_file_close(mft);
    }

    // The file-system offset of byte `at` of the MFT; 0 when not known.
    std::uint64_t mftByte(std::uint64_t at) const
    {
        const std::uint64_t block = at / fs_->block_size;
        for (const Run& run : mftRuns_) {
            // Finds the run that holds the block. For example, with 4096-byte blocks, MFT byte
            // 5000 is in block 1; a run with offset 0 and addr 786432 maps it to (786433 * 4096) +
            // 904.
            if (block >= run.offset && block < run.offset + run.length)
                return (run.addr + block - run.offset) * fs_->block_size + at % fs_->block_size;
        }
        return 0;
    }

    // A resident attribute's bytes inside the MFT record of `entry`: their
    // offset in the file system, found by the attribute's id. 0 when not found.
    std::uint64_t residentBytes(TSK_INUM_T entry, const TSK_FS_ATTR* attr)
    {
        // Returns 0 when the MFT layout is unknown; 0 serves throughout as "not found".
        if (mftRecordSize_ == 0 || mftRuns_.empty())
            return 0;
        // MFT records are fixed in size, so entry n begins at n times the record size within the
        // MFT.
        const std::uint64_t recordAt = mftByte(entry * mftRecordSize_);
        if (recordAt == 0)
            return 0;
        record_.resize(mftRecordSize_);
        if (tsk_fs_read(fs_, static_cast<TSK_OFF_T>(recordAt), record_.data(), record_.size()) !=
            static_cast<ssize_t>(record_.size()))
            return 0;
        // Little-endian reads that return 0 past the buffer's end, so a damaged record cannot make
        // them read outside it.
        const auto u16 = [this](std::size_t at) {
            return at + 2 <= record_.size() ? static_cast<unsigned>(static_cast<unsigned char>(record_[at]) |
                                                                    (static_cast<unsigned char>(record_[at + 1]) << 8))
                                            : 0u;
        };
        const auto u32 = [&u16](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
        // Only records that carry the FILE signature are searched.
        if (std::memcmp(record_.data(), "FILE", 4) != 0)
            return 0;
        // The header's word at 0x14 gives the offset of the first attribute. The loop then steps
        // by each attribute's own length, which is at least 0x18, so it always advances.
        std::size_t at = u16(0x14);
        while (at + 0x18 <= record_.size()) {
            const unsigned type = u32(at);
            const unsigned length = u32(at + 4);
            // 0xffffffff marks the end of the attributes; a length that is too short or reaches
            // past the record also stops the search.
            if (type == 0xffffffffu || length < 0x18 || at + length > record_.size())
                break;
            // Matches a resident attribute (non-resident byte 0) by its type and id; for such an
            // attribute, the word at 0x14 is where its content starts.
            if (type == attr->type && record_[at + 8] == 0 && u16(at + 0x0e) == attr->id) {
                const unsigned contentOffset = u16(at + 0x14);
                // Content that would reach past its own attribute is refused.
                if (at + contentOffset + attr->size > at + length)
                    return 0;
                return recordAt + at + contentOffset;
            }
            at += length;
        }
        return 0;
    }

    // ---- files
    static TSK_WALK_RET_ENUM onFile(TSK_FS_FILE* file, const char* parent, void* self)
    {
        static_cast<FsWalk*>(self)->fileFound(file, parent ? parent : "");
        return TSK_WALK_CONT;
    }

    void fileFound(TSK_FS_FILE* file, const char* parent)
    {
        // Entries that lack a name or metadata have nothing to place or to name.
        if (!file->name || !file->meta || !file->name->name)
            return;
        if (TSK_FS_ISDOT(file->name->name))
            return;
        // The name's flag and the metadata's flag are tested separately: a live name on
        // unallocated metadata, or a deleted name on unallocated metadata, both give Deleted data.
        const bool nameLive = (file->name->flags & TSK_FS_NAME_FLAG_ALLOC) != 0;
        const bool metaLive = (file->meta->flags & TSK_FS_META_FLAG_ALLOC) != 0;
        // A deleted name whose entry now belongs to a live file: those bytes
        // are the live file's, reached by its own name.
        if (!nameLive && metaLive)
            return;
        // Full path is "/" followed by the walk's parent path and then the name.
        std::string path = "/";
        path += parent;
        path += file->name->name;
        const bool structure = isStructure(file, path);
        const FsState dataState = structure ? FsState::Metadata : (nameLive && metaLive) ? FsState::Allocated
                                                                                          : FsState::Deleted;
        // Allocated on first need, so all of a file's unnamed attributes share one 'P' record, and
        // a file with no attributes writes none.
        std::uint32_t pathNumber = 0;
        const int count = tsk_fs_file_attr_getsize(file);
        for (int i = 0; i < count; ++i) {
            const TSK_FS_ATTR* attr = tsk_fs_file_attr_get_idx(file, i);
            if (!attr)
                continue;
            const bool data = isData(attr);
            std::string attrPath;
            // A named data attribute on NTFS gets its own path, "name:stream", and so its own path
            // number.
            if (data && attr->name && attr->name[0] != '\0' && TSK_FS_TYPE_ISNTFS(fs_->ftype))
                attrPath = path + ":" + attr->name;  // an alternate data stream
            const FsState state = data ? dataState : FsState::Metadata;
            std::uint32_t number;
            if (attrPath.empty()) {
                if (pathNumber == 0)
                    pathNumber = out_.path(path);
                number = pathNumber;
            } else {
                number = out_.path(attrPath);
            }
            // Non-resident attributes are mapped by their runs. A resident attribute is placed
            // only on NTFS, where residentBytes can find it inside the MFT record.
            if (attr->flags & TSK_FS_ATTR_NONRES)
                emitRuns(attr, number, state, data);
            else if ((attr->flags & TSK_FS_ATTR_RES) && attr->size > 0 && TSK_FS_TYPE_ISNTFS(fs_->ftype))
                emitResident(file->meta->addr, attr, number, state);
        }
        // Clears errors left by attribute loading so they do not appear in a later note.
        tsk_error_reset();
    }

    bool isStructure(TSK_FS_FILE* file, const std::string& path) const
    {
        // Directories and TSK's virtual entries are file-system structure, so their data is
        // counted as Metadata.
        if (TSK_FS_IS_DIR_META(file->meta->type) || file->meta->type == TSK_FS_META_TYPE_VIRT)
            return true;
        // NTFS keeps its own structures in files named $...: the first
        // records of the MFT and those under $Extend.
        return TSK_FS_TYPE_ISNTFS(fs_->ftype) &&
               (file->meta->addr < 24 || path.starts_with("/$Extend/") || path == "/$Extend");
    }

    static bool isData(const TSK_FS_ATTR* attr)
    {
        // Only these attribute types count as file content; any other attribute's runs are
        // reported as Metadata.
        return attr->type == TSK_FS_ATTR_TYPE_DEFAULT || attr->type == TSK_FS_ATTR_TYPE_NTFS_DATA ||
               attr->type == TSK_FS_ATTR_TYPE_HFS_DATA || attr->type == TSK_FS_ATTR_TYPE_HFS_RSRC;
    }

    void emitRuns(const TSK_FS_ATTR* attr, std::uint32_t path, FsState state, bool data)
    {
        const std::uint64_t blockSize = fs_->block_size;
        // A negative size counts as 0, so every byte of a data attribute's runs then counts as
        // slack.
        const std::uint64_t size = attr->size > 0 ? static_cast<std::uint64_t>(attr->size) : 0;
        // No run reaches past what the attribute has allocated (ext4's
        // extent-tree attribute says more in its runs than it holds).
        const std::uint64_t allocated =
            attr->nrd.allocsize > 0 ? std::max(static_cast<std::uint64_t>(attr->nrd.allocsize), size) : UINT64_MAX;
        // Bounds the walk at one million runs per attribute.
        int guard = 0;
        for (const TSK_FS_ATTR_RUN* run = attr->nrd.run; run && guard < 1000000; run = run->next, ++guard) {
            // Filler and sparse runs have no bytes in the image, so they are skipped.
            if (run->flags & (TSK_FS_ATTR_RUN_FLAG_FILLER | TSK_FS_ATTR_RUN_FLAG_SPARSE) || run->len == 0)
                continue;
            // Keeps each block-to-byte product within 64 bits; the run is skipped if it would
            // overflow.
            if (run->len > (UINT64_MAX / blockSize) || run->addr > (UINT64_MAX / blockSize) ||
                run->offset > (UINT64_MAX / blockSize))
                continue;
            const std::uint64_t fileStart = run->offset * blockSize;
            if (fileStart >= allocated)
                continue;
            // Cut to the allocated size. For example, with allocsize 8192, a run at file byte 4096
            // covering three 4096-byte blocks gives only 4096 bytes.
            const std::uint64_t length = std::min(run->len * blockSize, allocated - fileStart);
            const std::uint64_t imageStart = fs_->offset + run->addr * blockSize;
            if (!data || state == FsState::Metadata) {
                emit(imageStart, length, fileStart, path, state, ExtentLayer::FileRuns);
                continue;
            }
            // Past the file's size, the rest of its last cluster is slack.
            const std::uint64_t inFile = fileStart >= size ? 0 : std::min(length, size - fileStart);
            if (inFile > 0)
                emit(imageStart, inFile, fileStart, path, state, ExtentLayer::FileRuns);
            if (inFile < length)
                emit(imageStart + inFile, length - inFile, fileStart + inFile, path, FsState::Slack,
                     ExtentLayer::FileRuns);
        }
    }

    void emitResident(TSK_INUM_T entry, const TSK_FS_ATTR* attr, std::uint32_t path, FsState state)
    {
        // residentBytes returns an offset inside the file system, so the file system's own offset
        // is added to place it in the image.
        const std::uint64_t at = residentBytes(entry, attr);
        if (at != 0)
            emit(fs_->offset + at, static_cast<std::uint64_t>(attr->size), 0, path, state, ExtentLayer::Resident);
    }

    // One MFT run: its first block within the MFT, its first block in the file system, and its
    // length in blocks.
    struct Run {
        std::uint64_t offset, addr, length;
    };

    TSK_FS_INFO* fs_;
    WalkWriter& out_;
    std::uint64_t volumeStart_, volumeEnd_;
    // The block run being built by block(), which endBlockRun emits; a length of 0 means no run is
    // open.
    TSK_DADDR_T runStart_ = 0;
    std::uint64_t runLength_ = 0;
    FsState runState_ = FsState::Unknown;
    std::uint64_t mftRecordSize_ = 0;
    std::vector<Run> mftRuns_;
    // Reused for each MFT record read, so a single buffer serves the whole walk.
    std::vector<char> record_;
};

void walkVolume(TSK_IMG_INFO* img, WalkWriter& out, std::uint32_t number, std::uint64_t start, std::uint64_t length,
                const std::string& description)
{
    // The 'V' is written before the file system is tried, so every note and extent that follows
    // belongs to this volume.
    out.volume(number, start, length, description);
    TSK_FS_INFO* fs = tsk_fs_open_img(img, static_cast<TSK_OFF_T>(start), TSK_FS_TYPE_DETECT);
    if (!fs) {
        tsk_error_reset();
        out.note("no file system that can be read");
    } else {
        // FsWalk keeps each extent inside this volume's start and end, because readWalk refuses
        // any extent that leaves its volume.
        FsWalk(fs, out, start, start + length).run();
        tsk_fs_close(fs);
    }
    // Each volume is closed even when no file system opened, so the reader sees matched 'V' and
    // 'D' records.
    out.volumeDone();
    // Pushes this volume's records into the pipe now, so they reach the parent even if a later
    // volume makes the child crash.
    out.flush();
}

}  // namespace

void walkWithTsk(ImageReader& image, WalkWriter& out)
{
    const std::uint64_t size = image.size();
    ExternalImage external{};
    external.reader = &image;
    // Reported in 512-byte sectors over the image's full size; all reads go through readImage.
    TSK_IMG_INFO* img = tsk_img_open_external(&external, static_cast<TSK_OFF_T>(size), 512, readImage, closeImage,
                                              describeImage);
    if (!img) {
        // Even with no image, the stream ends with 'Z', so the reader gets a walk that is complete
        // but empty.
        out.end();
        return;
    }
    TSK_VS_INFO* vs = tsk_vs_open(img, 0, TSK_VS_TYPE_DETECT);
    if (!vs) {
        tsk_error_reset();
        // With no partition table, the whole image is walked as volume 0.
        walkVolume(img, out, 0, 0, size, "");
    } else {
        // Volumes are numbered from 1, and only allocated partitions are counted.
        std::uint32_t number = 0;
        for (TSK_PNUM_T i = 0; i < vs->part_count; ++i) {
            const TSK_VS_PART_INFO* part = tsk_vs_part_get(vs, i);
            if (!part)
                continue;
            // Partitions that start past the image end are skipped, and the others are cut to the
            // image: with a size of 1000, a partition at 900 of length 500 keeps 100 bytes.
            const std::uint64_t start = part->start * vs->block_size;
            if (start >= size)
                continue;
            const std::uint64_t length = std::min<std::uint64_t>(part->len * vs->block_size, size - start);
            const std::string description = part->desc ? part->desc : "";
            if (part->flags & TSK_VS_PART_FLAG_ALLOC) {
                walkVolume(img, out, ++number, start, length, description);
            } else if (part->flags & TSK_VS_PART_FLAG_META) {
                // Partition tables; an extended partition's container is
                // only the room its logical partitions sit in.
                if (description.find("Extended (") == std::string::npos && length != 0)
                    out.extent(start, length, 0, 0, FsState::Metadata, ExtentLayer::Table);
            } else if (length != 0) {
                // Written outside any 'V' and 'D' pair, so readWalk gives these extents no volume
                // and checks them only against the image.
                out.extent(start, length, 0, 0, FsState::Unallocated, ExtentLayer::Table);
            }
        }
        tsk_vs_close(vs);
    }
    // The volume system is closed before the image, and 'Z' is written last.
    tsk_img_close(img);
    out.end();
}

}  // namespace quarrow
