// document/write_program.cpp
#include "document/write_program.h"

#include <cwctype>

#include "document/read_added_file.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "icon/program_icon_writer.h"
#include "model/replace_file.h"
#include "resources/resource.h"

namespace {

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

BOOL Refuse(FAILURE* failure, UINT message, SUBJECTKIND kind, LPCWSTR path, DWORD reason = 0)
{
    *failure = SubjectFailure(message, kind, path, reason);
    return FALSE;
}

// The icon file the items make, whole, in memory.
BOOL BuildIconBytes(const ICONDOCUMENT& document, LPCWSTR path, std::vector<unsigned char>& icon, FAILURE* failure)
{
    std::vector<BUILTENTRY> entries;
    size_t failed = document.items.size();
    if (!BuildIconEntries(document.items, document.customColor, entries, &failed)) {
        if (failed < document.items.size()) {
            *failure = ItemFailure(document.items[failed].title, LastErrorOrNoMemory());
            failure->item = failed;
            return FALSE;
        }
        return Refuse(failure, IDS_ERR_WRITEFAILED, SUBJECT_TARGET, path, LastErrorOrNoMemory());
    }
    std::vector<unsigned char> directory;
    if (!MakeIconDirectory(entries, directory, ICONFILE_ICON))
        return Refuse(failure, IDS_ERR_WRITEFAILED, SUBJECT_TARGET, path, LastErrorOrNoMemory());
    std::vector<BYTESPAN> parts;
    AppendIconFileParts(directory, entries, parts);
    for (const BYTESPAN& part : parts) icon.insert(icon.end(), part.bytes, part.bytes + part.size);
    return TRUE;
}

}  // namespace

RESOURCENAME ChooseProgramGroup(const std::vector<ICONGROUP>& groups, const std::wstring& name)
{
    RESOURCENAME chosen;
    if (name.empty()) {
        if (groups.empty()) chosen.id = 1;
        else chosen = {groups[0].name, groups[0].id};
        return chosen;
    }
    if (name.size() <= 5 && name.find_first_not_of(L"0123456789") == std::wstring::npos) {
        const unsigned long number = std::stoul(name);
        if (number >= 1 && number <= 0xFFFF) {
            chosen.id = static_cast<uint16_t>(number);
            return chosen;
        }
    }
    for (const ICONGROUP& group : groups)
        if (!group.name.empty() && SameName(group.name, name)) return {group.name, 0};
    chosen.name = name;
    for (wchar_t& c : chosen.name) c = static_cast<wchar_t>(std::towupper(c));
    return chosen;
}

int FindIconGroup(const std::vector<ICONGROUP>& groups, const RESOURCENAME& name)
{
    for (size_t i = 0; i < groups.size(); ++i) {
        const ICONGROUP& group = groups[i];
        if (name.name.empty() ? group.name.empty() && group.id == name.id : SameName(group.name, name.name))
            return static_cast<int>(i);
    }
    return -1;
}

BOOL ListProgramGroups(LPCWSTR path, std::vector<ICONGROUP>& groups, FAILURE* failure)
{
    groups.clear();
    FILEBYTES program;
    if (!ReadDocumentFile(path, program, failure)) return FALSE;
    if (ListIconGroups(program.bytes, program.size, groups)) return TRUE;
    if (GetLastError() == static_cast<DWORD>(-IDS_ERR_NOICONS)) return TRUE;
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) {
        *failure = ReasonFailure(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return Refuse(failure, IDS_ERR_PROGRAMDAMAGED, SUBJECT_FILE, path);
}

BOOL WriteProgramDocument(const ICONDOCUMENT& document, LPCWSTR path, const RESOURCENAME& group, FAILURE* failure)
{
    FILEBYTES program;
    if (!ReadDocumentFile(path, program, failure)) return FALSE;
    std::vector<unsigned char> icon, written;
    if (!BuildIconBytes(document, path, icon, failure)) return FALSE;
    PROGRAMWRITEERROR reason = PROGRAMWRITE_NONE;
    if (!WriteProgramIcon({program.bytes, program.size}, group, {icon.data(), icon.size()}, written, &reason)) {
        switch (reason) {
        case PROGRAMWRITE_SIGNED: return Refuse(failure, IDS_ERR_PROGRAMSIGNED, SUBJECT_TARGET, path);
        case PROGRAMWRITE_DAMAGED: return Refuse(failure, IDS_ERR_PROGRAMDAMAGED, SUBJECT_FILE, path);
        case PROGRAMWRITE_NO_MEMORY: *failure = ReasonFailure(ERROR_NOT_ENOUGH_MEMORY); return FALSE;
        default: return Refuse(failure, IDS_ERR_PROGRAMRESOURCES, SUBJECT_TARGET, path);
        }
    }
    if (!WriteFileReplacing(path, {{written.data(), written.size()}}))
        return Refuse(failure, IDS_ERR_WRITEFAILED, SUBJECT_TARGET, path, LastErrorOrNoMemory());
    return TRUE;
}
