#!/usr/bin/env bash
# Builds small disk images with the system's tools, without mounting
# anything, for the tests that map images to their files:
#   make_images.sh OUTDIR
# Every file holds a marker (MK...) at a known offset; the tests read the
# markers back and check the file, offset and state named for each. What a
# test expects of each marker is in disk_images_test.cpp.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

# put FILE SIZE OFFSET TEXT [OFFSET TEXT]...: bytes 0x01 (not text, and not
# zeros, which some tools leave out as holes) with texts at offsets.
put() {
  local file=$1 size=$2
  shift 2
  mkdir -p "$(dirname "$file")"
  head -c "$size" /dev/zero | tr '\0' '\001' > "$file"
  while [ $# -gt 0 ]; do
    printf '%s' "$2" | dd of="$file" bs=1 seek="$1" conv=notrunc status=none
    shift 2
  done
}

# writes TEXT at byte OFFSET of IMAGE
poke() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# ---- ext4, 1 KiB blocks: a live file, a file in fragments (written into the
# holes of a nearly full file system), a deleted file, a file's slack.
rm -rf ext4-root && mkdir ext4-root
put ext4-root/docs/live.txt 720 100 reach.me@example.org 700 MKEXTLIVE
put ext4-root/gone.txt 300 10 MKEXTGONE
printf 'M\0K\0W\0I\0D\0E\0M\0A\0R\0K\0' > wide
put ext4-root/docs/wide.txt 100 && dd if=wide of=ext4-root/docs/wide.txt bs=1 seek=50 conv=notrunc status=none
# A gzip stream 40 bytes into a file, holding a marker 30 bytes into its
# inflated bytes.
put packed 100 30 MKGZIPINSIDE && gzip -9 -n -c packed > packed.gz
put ext4-root/docs/packed.bin 40 && cat packed.gz >> ext4-root/docs/packed.bin
for i in $(seq -w 0 59); do put ext4-root/fill/f$i 48000 0 filler; done
mke2fs -q -F -t ext4 -b 1024 -N 128 -O ^resize_inode -d ext4-root ext4.img 4M >/dev/null
for i in $(seq -w 1 2 59); do debugfs -w -R "rm /fill/f$i" ext4.img >/dev/null 2>&1; done
put frag.bin 200000 100 MKEXTFRAGA 190000 MKEXTFRAGB
debugfs -w -R "write frag.bin frag.bin" ext4.img >/dev/null 2>&1
debugfs -w -R "rm /gone.txt" ext4.img >/dev/null 2>&1
# Slack: the unused end of live.txt's only block.
block=$(debugfs -R "bmap /docs/live.txt 0" ext4.img 2>/dev/null)
poke ext4.img $((block * 1024 + 900)) MKEXTSLACK

# ---- FAT12/16/32 (4 KiB clusters for FAT12 and 16, 512 bytes for 32): a
# live file, a deleted one whose name is kept, slack left by a shorter file
# in a freed cluster, a string running from one file's cluster into the
# next file's, and a file in fragments.
fat() {
  local image=$1 bits=$2 sectors=$3 kib=$4 tag=$5 cluster=$(( $3 * 512 ))
  rm -f "$image"
  mkfs.fat -C -F "$bits" -s "$sectors" -S 512 "$image" "$kib" >/dev/null
  put w/live.txt 40 5 "MK${tag}LIVE"
  mmd -i "$image" ::/docs
  mcopy -i "$image" w/live.txt ::/docs/live.txt
  put w/cross-a.bin "$cluster" $((cluster - 10)) "MK${tag}XONE"
  put w/cross-b.bin 100 0 "MK${tag}XTWO"
  mcopy -i "$image" w/cross-a.bin ::/cross-a.bin
  mcopy -i "$image" w/cross-b.bin ::/cross-b.bin
  put w/old.bin "$cluster" $((cluster - 100)) "MK${tag}SLACK"
  mcopy -i "$image" w/old.bin ::/old.bin
  mdel -i "$image" ::/old.bin
  put w/tiny.txt 20 0 tinytext
  mcopy -i "$image" w/tiny.txt ::/tiny.txt
  # Fragments: one-cluster fillers with every other one freed again, then
  # a file of four clusters goes into the holes.
  for i in 1 2 3 4 5 6 7 8; do put w/g$i "$cluster" 0 x; mcopy -i "$image" w/g$i ::/g$i; done
  for i in 2 4 6 8; do mdel -i "$image" ::/g$i; done
  put w/frag.bin $((cluster * 4)) 3 "MK${tag}FRAGA" $((cluster * 3 + 7)) "MK${tag}FRAGB"
  mcopy -i "$image" w/frag.bin ::/frag.bin
  put w/del.txt 60 8 "MK${tag}DEL"
  mcopy -i "$image" w/del.txt ::/del.txt
  mdel -i "$image" ::/del.txt
}
fat fat12.img 12 8 4096 FATA
fat fat16.img 16 8 20480 FATB
fat fat32.img 32 1 40960 FATC

# ---- NTFS, 4 KiB clusters: a file small enough to live inside its MFT
# record, and one in clusters of its own.
rm -f ntfs.img && truncate -s 8M ntfs.img
mkntfs -F -Q -q -c 4096 ntfs.img >/dev/null 2>&1
put w/res.txt 40 6 MKNTFSRES
put w/big.bin 9000 6000 MKNTFSBIG
ntfscp -q ntfs.img w/res.txt res.txt
ntfscp -q ntfs.img w/big.bin big.bin

# ---- ISO 9660 (with Rock Ridge names).
rm -rf iso-root && put iso-root/docs/live.txt 4000 3000 MKISOLIVE
xorriso -as mkisofs -quiet -R -o iso.img iso-root 2>/dev/null

# ---- exFAT: nothing can write files into it without mounting, so a marker
# is put into its free space.
rm -f exfat.img && truncate -s 8M exfat.img
mkfs.exfat exfat.img >/dev/null
poke exfat.img $((6 * 1024 * 1024 + 123)) MKEXFATFREE

# ---- Partitioned disks: GPT with ext4 and FAT16; MBR with NTFS in a
# primary partition and FAT12 and FAT16 in logical partitions inside an
# extended one (each logical one behind its own table).
rm -f gpt.img && truncate -s 40M gpt.img
printf 'label: gpt\nstart=2048, size=8192\nstart=12288, size=40960\n' | sfdisk -q gpt.img >/dev/null
dd if=ext4.img of=gpt.img bs=512 seek=2048 conv=notrunc status=none
dd if=fat16.img of=gpt.img bs=512 seek=12288 conv=notrunc status=none

rm -f mbr.img && truncate -s 40M mbr.img
printf 'label: dos\nstart=2048, size=16384, type=7\nstart=20480, size=57344, type=5\nstart=22528, size=8192, type=c\nstart=32768, size=40960, type=83\n' |
  sfdisk -q mbr.img >/dev/null
dd if=ntfs.img of=mbr.img bs=512 seek=2048 conv=notrunc status=none
dd if=fat12.img of=mbr.img bs=512 seek=22528 conv=notrunc status=none
dd if=fat16.img of=mbr.img bs=512 seek=32768 conv=notrunc status=none

# ---- ext4 holding one address in eight files (three times in one, twice in
# another, once in the rest, a deleted one among them) and in no file, for
# the histogram's files.
rm -rf shared-root && mkdir shared-root
put shared-root/a/three.txt 400 10 share@example.org 100 share@example.org 200 share@example.org
put shared-root/b/two.txt 400 10 share@example.org 200 share@example.org
for i in 1 2 3 4 5; do put shared-root/c/one$i.txt 300 50 share@example.org; done
put shared-root/gone.txt 300 50 share@example.org
mke2fs -q -F -t ext4 -O ^has_journal -b 1024 -N 64 -d shared-root shared.img 1M >/dev/null
debugfs -w -R "rm /gone.txt" shared.img >/dev/null 2>&1
poke shared.img $((1000 * 1024)) share@example.org  # a free block

# ---- The MBR disk as an E01 in several segments, and the GPT disk split
# into numbered pieces.
rm -f mbr.E0*
ewfacquire -q -u -t mbr -c none -S 16MiB -f encase6 mbr.img >/dev/null 2>&1 </dev/null
rm -f gpt.img.0*
split -b 15M -d -a 3 --numeric-suffixes=1 gpt.img gpt.img.
rm -rf w ext4-root shared-root iso-root frag.bin wide packed packed.gz
