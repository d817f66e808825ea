/*
 * Writes and recognises saved pieces of display memory: a mark byte, then segment, offset and
 * length as words with the low byte first, then the bytes themselves. IsPictureFile reads that
 * header back and holds it against the file's size.
 */
#include "platform/memory_image.h"

#include "platform/adapter.h"

namespace zumbrix::platform {

namespace {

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

// offset + length must not pass the end of `memory`.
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

// The end is summed wider than 16 bits: offset 0xFFFF with length 2 gives 65537, not 1.
bool NamesDisplayMemory(const MemoryImageHeader& header) {
  return header.segment == kDisplaySegment &&
         static_cast<std::size_t>(header.offset) + header.length <= kDisplayBytes;
}

bool IsPictureFile(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kSizeDigits = 100000;
  // Only the last five decimal digits of the size count, so a file 100000 bytes longer passes here
  // too.
  if (bytes.size() % kSizeDigits != kPictureFileBytes % kSizeDigits) return false;
  const auto header = ReadMemoryImageHeader(bytes);
  return header && NamesDisplayMemory(*header) &&
         bytes.size() >= kMemoryImageHeaderBytes + header->length;
}

}  // namespace zumbrix::platform
