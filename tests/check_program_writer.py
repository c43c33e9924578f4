#!/usr/bin/env python3
"""Readers that are not ours read the programs program_writer_tests wrote.

For each NAME.before / NAME.after pair in the folder (NAME.group holds the
group written and the overlay's length), pefile compares the two resource by
resource (type, name, language, code page, bytes): the group holds the
icon's entries in order, byte for byte as icon.ico holds them; no icon is
left that only the old group named; every other resource, every other
section's bytes, the entry point, the other data directories and the
overlay are as they were; the checksum is right when there was one.
icoutils' wrestool extracts the group as an icon file, whose entries must be
icon.ico's.
"""
import os
import struct
import subprocess
import sys

import pefile

RT_ICON, RT_GROUP_ICON = 3, 14


def key_of(entry):
    return str(entry.name) if entry.name is not None else entry.id


def resources(pe):
    """{(type, name, language): (code page, bytes)} for every resource."""
    found = {}
    if not hasattr(pe, 'DIRECTORY_ENTRY_RESOURCE'):
        return found
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for n in t.directory.entries:
            for l in n.directory.entries:
                d = l.data.struct
                found[(key_of(t), key_of(n), l.id)] = (d.CodePage, pe.get_data(d.OffsetToData, d.Size))
    return found


def group_icons(data):
    count = struct.unpack_from('<H', data, 4)[0] if len(data) >= 6 else 0
    return [struct.unpack_from('<H', data, 6 + 14 * i + 12)[0] for i in range(count) if 6 + 14 * (i + 1) <= len(data)]


def icon_entries(ico):
    count = struct.unpack_from('<H', ico, 4)[0]
    entries = []
    for i in range(count):
        record = ico[6 + 16 * i:6 + 16 * i + 16]
        size, offset = struct.unpack_from('<II', record, 8)
        entries.append((record[:12], ico[offset:offset + size]))
    return entries


def check(folder, name, icon):
    problems = []
    before_bytes = open(os.path.join(folder, name + '.before'), 'rb').read()
    after_path = os.path.join(folder, name + '.after')
    after_bytes = open(after_path, 'rb').read()
    group_text, overlay = open(os.path.join(folder, name + '.group')).read().split()
    group = int(group_text) if group_text.isdigit() else group_text
    before, after = pefile.PE(data=before_bytes), pefile.PE(data=after_bytes)
    old, new = resources(before), resources(after)

    is_group = lambda k: k[0] == RT_GROUP_ICON and k[1] == group
    old_icons = {i for k, v in old.items() if is_group(k) for i in group_icons(v[1])}
    kept_icons = {i for k, v in old.items() if k[0] == RT_GROUP_ICON and not is_group(k) for i in group_icons(v[1])}
    groups = [v[1] for k, v in new.items() if is_group(k)]
    if not groups:
        return ['pefile finds no group %r' % (group,)]
    new_icons = set()
    for data in groups:
        ids = group_icons(data)
        new_icons.update(ids)
        if len(ids) != len(icon):
            problems.append('the group holds %d entries' % len(ids))
            continue
        for i, (record, entry) in enumerate(icon):
            if data[6 + 14 * i:6 + 14 * i + 12] != record:
                problems.append('entry %d: record differs' % i)
            found = [v[1] for k, v in new.items() if k[0] == RT_ICON and k[1] == ids[i]]
            if found != [entry]:
                problems.append('entry %d: pefile reads other bytes' % i)
    for k, v in old.items():
        if is_group(k):
            if k not in new:
                problems.append('the group lost language %d' % k[2])
        elif k[0] == RT_ICON and k[1] in old_icons and k[1] not in kept_icons:
            if k in new and k[1] not in new_icons:
                problems.append('icon %r of the old group left behind' % (k[1],))
        elif new.get(k) != v:
            problems.append('resource %r is %s' % (k, 'gone' if k not in new else 'changed'))
    for k in new:
        if k not in old and not is_group(k) and not (k[0] == RT_ICON and k[1] in new_icons):
            problems.append('resource %r added' % (k,))
        if k[0] == RT_ICON and k[1] in new_icons and k[1] in kept_icons:
            problems.append('icon %r is another group\'s too' % (k[1],))

    # Every other part of the program kept.
    resource_rva = before.OPTIONAL_HEADER.DATA_DIRECTORY[2].VirtualAddress
    for s in before.sections:
        if s.VirtualAddress == resource_rva:
            continue
        same = [t for t in after.sections if t.VirtualAddress == s.VirtualAddress and t.Name == s.Name]
        if not same or same[0].get_data() != s.get_data() or same[0].Misc_VirtualSize != s.Misc_VirtualSize:
            problems.append('section %r changed' % s.Name)
    if after.OPTIONAL_HEADER.AddressOfEntryPoint != before.OPTIONAL_HEADER.AddressOfEntryPoint:
        problems.append('the entry point moved')
    for i, (a, b) in enumerate(zip(before.OPTIONAL_HEADER.DATA_DIRECTORY, after.OPTIONAL_HEADER.DATA_DIRECTORY)):
        if i != 2 and (a.VirtualAddress, a.Size) != (b.VirtualAddress, b.Size):
            problems.append('data directory %d changed' % i)
    if before.get_overlay() != after.get_overlay():
        problems.append('pefile finds another overlay')
    if int(overlay) and before_bytes[-int(overlay):] != after_bytes[-int(overlay):]:
        problems.append('the overlay differs')
    # The symbol table (in the overlay of Wine's own programs) followed it.
    symbols = before.FILE_HEADER.PointerToSymbolTable
    if symbols and before_bytes[symbols:] != after_bytes[after.FILE_HEADER.PointerToSymbolTable:]:
        problems.append('the symbol table is not where the header says')
    if before.OPTIONAL_HEADER.CheckSum and after.OPTIONAL_HEADER.CheckSum != after.generate_checksum():
        problems.append('the checksum is stale')
    last = max(after.sections, key=lambda s: s.VirtualAddress)
    size_of_image = (last.VirtualAddress + max(last.Misc_VirtualSize, 1) + after.OPTIONAL_HEADER.SectionAlignment - 1) \
        // after.OPTIONAL_HEADER.SectionAlignment * after.OPTIONAL_HEADER.SectionAlignment
    if after.OPTIONAL_HEADER.SizeOfImage != size_of_image:
        problems.append('SizeOfImage is %#x, not %#x' % (after.OPTIONAL_HEADER.SizeOfImage, size_of_image))

    # wrestool: the group extracted as an icon file holds icon.ico's entries.
    extracted = subprocess.run(['wrestool', '-x', '-t', '14', '-n', str(group), after_path],
                               capture_output=True, check=False).stdout
    if len(extracted) < 6 or [e for e in icon_entries(extracted)] != icon:
        problems.append('wrestool extracts another icon (%d bytes)' % len(extracted))
    return problems


def main():
    folder = sys.argv[1]
    icon = icon_entries(open(os.path.join(folder, 'icon.ico'), 'rb').read())
    names = sorted(f[:-len('.after')] for f in os.listdir(folder) if f.endswith('.after'))
    failed = 0
    for name in names:
        problems = check(folder, name, icon)
        print('%s: %s' % (name, '; '.join(problems) if problems else 'as written'))
        failed += bool(problems)
    if not names:
        print('no written programs in', folder)
        return 1
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
