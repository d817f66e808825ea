// Memory-image files: a 7-byte header (type mark FDh, then segment, offset
// and length as little-endian words) followed by the bytes of a block of
// memory. Picture files are images of the whole display memory; the resource
// screens images of the text screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zumbrix::platform {

inline constexpr std::size_t kMemoryImageHeaderBytes = 7;
inline constexpr std::uint8_t kMemoryImageMark = 0xFD;
inline constexpr std::uint16_t kDisplaySegment = 0xB800;
// A picture file: the header and the 16384 bytes of display memory.
inline constexpr std::size_t kPictureFileBytes = kMemoryImageHeaderBytes + 0x4000;
// The most of a file a memory image can be: the header and the longest block
// its length can name.
inline constexpr std::size_t kMostMemoryImageBytes = kMemoryImageHeaderBytes + 0xFFFF;

struct MemoryImageHeader {
  std::uint16_t segment;
  std::uint16_t offset;
  std::uint16_t length;
};

// The header of a memory image, when the bytes hold one.
std::optional<MemoryImageHeader> ReadMemoryImageHeader(std::span<const std::uint8_t> bytes);

// The header and `length` bytes of `memory` from `offset`, as a file holds them.
std::vector<std::uint8_t> MemoryImage(std::span<const std::uint8_t> memory, std::uint16_t offset,
                                      std::uint16_t length);

// True when the header names display memory (segment B800h, the block within
// its 16384 bytes).
bool NamesDisplayMemory(const MemoryImageHeader& header);

// A picture file as the load dialog accepts one: the last five digits of its
// size read 16391, and its header names display memory whose bytes it holds.
bool IsPictureFile(std::span<const std::uint8_t> bytes);
// The same test on a file's header and size alone.
bool IsPictureFile(const MemoryImageHeader& header, std::uintmax_t size);

}  // namespace zumbrix::platform
