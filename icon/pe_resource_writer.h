// icon/pe_resource_writer.h - a Windows program or library written again in
// memory with a new resource tree: the whole resource section rebuilt from a
// tree record (directories, names, data entries, then the data, each
// aligned), put where the old one was when it holds nothing else and has
// room or is the last section, else in a new last section. The headers that
// describe the image follow (section table, SizeOfImage,
// SizeOfInitializedData, the resource directory, the checksum when the
// program had one); the bytes after the last section (an installer's
// payload) follow the image; every other section keeps its bytes and place.
// Any machine, PE32 and PE32+. Every field is checked against the bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "icon/pe_resources.h"
#include "model/byte_reader.h"

// Why a program can't be written, for the caller's message.
enum PROGRAMWRITEERROR {
    PROGRAMWRITE_NONE,
    PROGRAMWRITE_SIGNED,           // a certificate table: writing would break its signature
    PROGRAMWRITE_DAMAGED,          // headers or sections that are not a sound program
    PROGRAMWRITE_NOT_REWRITABLE,   // sound, but its resources can't be written without losing something
    PROGRAMWRITE_ICON_NOT_VALID,   // the icon given to write is not a sound icon file
    PROGRAMWRITE_NO_MEMORY,
};

// The last error that goes with each reason: ERROR_INVALID_IMAGE_HASH,
// ERROR_BAD_EXE_FORMAT, ERROR_NOT_SUPPORTED, ERROR_INVALID_DATA, ERROR_NOT_ENOUGH_MEMORY.
uint32_t ProgramWriteSystemError(PROGRAMWRITEERROR reason);

// One section header as the table holds it.
struct PESECTIONHEADER {
    unsigned char name[8];
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
    uint32_t characteristics;
};

// The headers of a program, checked: the parts the writer changes and the
// places of their fields in the file.
struct PEIMAGE {
    BYTESPAN file = {nullptr, 0};
    uint64_t optionalOffset = 0;   // the optional header
    uint64_t directoriesOffset = 0;
    uint32_t directoryCount = 0;   // data directories the header holds, at most 16
    uint64_t sectionTableOffset = 0;
    uint32_t sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;
    uint32_t entryPoint = 0, checkSum = 0;
    uint32_t symbolTable = 0;      // the file header's PointerToSymbolTable, a file offset
    std::vector<PESECTIONHEADER> sections;  // in the table's order, which is the addresses' order
    uint64_t imageEnd = 0;         // the end of the last section's bytes in the file: the overlay follows
    uint32_t resourceRva = 0, resourceSize = 0;
};

// Reads and checks the headers. FALSE with the reason: PROGRAMWRITE_DAMAGED
// for bytes that are not a sound PE file (sections out of order or past the
// file, alignments that are not powers of two, ...), PROGRAMWRITE_SIGNED when
// the certificate table's entry is not empty, PROGRAMWRITE_NOT_REWRITABLE when
// the header holds no entry for the resource directory.
bool ReadPeImage(BYTESPAN file, PEIMAGE& image, PROGRAMWRITEERROR* reason);

// The resource section laid out for address `rva`: the root, the types', the
// names' and the languages' directories, the data entries, the names, then
// each resource's bytes aligned to 8. False when it would pass `limit` bytes.
// Throws std::bad_alloc when memory runs out.
bool LayOutPeResources(const PERESOURCETREE& tree, uint32_t rva, uint64_t limit, std::vector<unsigned char>& section);

// The program with `tree` as its resources, in `written`. FALSE with the
// reason (PROGRAMWRITE_NOT_REWRITABLE when there is no room for the section's
// header, the image would pass 4 GiB, or data the move must follow can't be
// found). Throws std::bad_alloc when memory runs out.
bool WritePeResources(const PEIMAGE& image, const PERESOURCETREE& tree, std::vector<unsigned char>& written,
                      PROGRAMWRITEERROR* reason);

// The checksum CheckSumMappedFile computes: the 16-bit sum of the file's
// words with the checksum field taken as 0, plus the file's length.
uint32_t PeCheckSum(BYTESPAN file, uint64_t checkSumOffset);
