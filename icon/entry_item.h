// icon/entry_item.h - one entry read from an icon or a program as an item of the document.
#pragma once

#include <windows.h>

#include "icon/icon_entries.h"
#include "model/icon_item.h"

// Fills `item` from the entry: its image, a 90 x 90 preview, mode 111, the
// embed-as-PNG flag for a PNG entry, and the entry's bytes, record and these
// settings kept (and a cursor's hot spot), so that it is written back unchanged until its settings
// change. The title is the caller's. On success the item owns the image (the
// entry's `image` becomes null) and the preview, and the entry's bytes are
// moved into it; on failure (no preview) nothing is moved, the last error is
// set and FALSE returned. The preview is `previewSide` pixels square.
BOOL MakeEntryItem(ICONENTRY& entry, ICONITEM& item, int previewSide = kPreviewSide);
