// icon/program_icon_writer.h - an icon written into a Windows program or
// library held in memory: one icon group (RT_GROUP_ICON) and its entries
// (RT_ICON) replaced, every other resource and every other part of the
// program kept. Our own writer beside our reader; the system's resource
// updater leaves the old entries behind, drops the overlay and leaves the
// checksum stale.
#pragma once

#include <windows.h>

#include <vector>

#include "icon/pe_resource_writer.h"
#include "icon/pe_resources.h"
#include "model/byte_reader.h"

// Writes the icon file `icon` (its 6-byte header, its 16-byte records and its
// entries, as an .ico holds them) into `program` as the icon group `group`,
// and puts the whole new program in `written`. The group is named as the
// reader names it; an empty name with number 0 is the program's first group
// (the one Explorer shows), or group 1 when the program has no icons. A group
// the program lacks is added.
//
// What is written:
// - the group's directory: one 14-byte record per entry in the icon's order,
//   the icon's record with the entry's resource number for its offset;
// - one RT_ICON resource per entry holding the entry's bytes. Numbers that
//   only the old group used are taken again first, then the lowest that no
//   resource of the program and no other group uses;
// - the icons that only the old group used are removed;
// - the group keeps its language (each of them, when it has several); a new
//   group and its icons are language-neutral, the icons of an existing group
//   take its first language.
// Every other resource keeps its type, name, language, code page and bytes.
//
// FALSE, with `written` empty, the reason in *reason and its system code in
// the last error (see ProgramWriteSystemError): PROGRAMWRITE_SIGNED,
// PROGRAMWRITE_DAMAGED, PROGRAMWRITE_NOT_REWRITABLE (a resource tree that
// can't be read whole, no room for a new section, ...),
// PROGRAMWRITE_ICON_NOT_VALID, PROGRAMWRITE_NO_MEMORY. Never throws.
BOOL WriteProgramIcon(BYTESPAN program, const RESOURCENAME& group, BYTESPAN icon, std::vector<unsigned char>& written,
                      PROGRAMWRITEERROR* reason);
