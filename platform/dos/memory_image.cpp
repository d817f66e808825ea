/*
 * Builds and recognises memory images: a mark byte, then three little-endian words (segment,
 * offset, length), then the data. The writer and the header reader share this layout, so they must
 * change together. The picture test builds on the parsed header.
 */
#include "platform/dos/memory_image.h"

#include "platform/pc/adapter.h"

namespace zumbrix::platform {

namespace {

// Low byte first: 0x34, 0x12 gives 0x1234. The caller ensures that at + 1 is within bytes.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::optional<MemoryImageHeader> ReadMemoryImageHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMemoryImageHeaderBytes) return std::nullopt;
  return MemoryImageHeader{Word(bytes, 1), Word(bytes, 3), Word(bytes, 5)};
}

// The caller keeps offset + length within memory; nothing here checks it.
std::vector<std::uint8_t> MemoryImage(std::span<const std::uint8_t> memory, std::uint16_t offset,
                                      std::uint16_t length) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kMemoryImageHeaderBytes + length);
  bytes.push_back(kMemoryImageMark);
  PutWord(bytes, kDisplaySegment);
  PutWord(bytes, offset);
  PutWord(bytes, length);
  bytes.insert(bytes.end(), memory.begin() + offset, memory.begin() + offset + length);
  return bytes;
}

bool NamesDisplayMemory(const MemoryImageHeader& header) {
  // The sum is wider than 16 bits: offset 65535 with length 2 gives 65537, not 1.
  return header.segment == kDisplaySegment &&
         static_cast<std::size_t>(header.offset) + header.length <= kDisplayBytes;
}

bool IsPictureFile(const MemoryImageHeader& header, std::uintmax_t size) {
  // The load dialog compares the last five digits of the size "dir" lists.
  constexpr std::uintmax_t kSizeDigits = 100000;
  // Sizes 100000 apart match, so the length is also checked against the real size.
  return size % kSizeDigits == kPictureFileBytes % kSizeDigits && NamesDisplayMemory(header) &&
         size >= kMemoryImageHeaderBytes + header.length;
}

bool IsPictureFile(std::span<const std::uint8_t> bytes) {
  const auto header = ReadMemoryImageHeader(bytes);
  return header && IsPictureFile(*header, bytes.size());
}

}  // namespace zumbrix::platform
