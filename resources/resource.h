// app/resources/resource.h - every resource id of the program, by kind.
#pragma once

#include "model/message_ids.h"

// Resources
#define IDD_MAIN 1
#define IDR_CONTEXTMENU 1
#define IDR_ACCELERATORS 1
#define IDI_APP 1
#define IDR_VERSION 1
#define IDR_MANIFEST 1
#define IDD_SIZES 2

// Controls of the main dialog (the mode ids double as ICONITEM::mode values)
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#define IDC_CLEAR 100
#define IDC_IMAGELIST 101
#define IDC_ADD 102
#define IDC_DELETE 103
#define IDC_UP 104
#define IDC_DOWN 105
#define IDC_PREVIEW 106
#define IDC_INFO 107
#define IDC_MODE_EDGE 108
#define IDC_MODE_COLOR 109
#define IDC_MODE_ALPHAMASK 110
#define IDC_MODE_ALPHA 111
#define IDC_MODE_OPAQUE 113
#define IDC_CORNER 114
#define IDC_COLOR 115
#define IDC_CREATE 116
#define IDC_MASKNAME 117
#define IDC_MASKBROWSE 118
#define IDC_EMBEDPNG 119
#define IDC_SIZES 120

// Controls of the sizes dialog: one check box per standard size, in the
// order of kStandardSides (icon/sized_images.h), then its buttons
#define IDC_SIZE_FIRST 200
#define IDC_SIZE_LAST 213
#define IDC_SIZES_MINIMAL 214
#define IDC_SIZES_ALL 215
#define IDC_SIZES_DELETESOURCE 216

// Strings, with positional inserts (%1 to %9, FormatText); a reader's last-error value is the negated id of its message
#define IDS_IMAGEINFO 10000
#define IDS_FILTER_BMP 10001
#define IDS_FILTER_ALL 10002
#define IDS_TITLE_ADD 10003
#define IDS_FILTER_ICO 10004
#define IDS_TITLE_CREATE 10005
#define IDS_CORNER_TOPLEFT 10006
#define IDS_CORNER_BOTTOMLEFT 10007
#define IDS_CORNER_TOPRIGHT 10008
#define IDS_CORNER_BOTTOMRIGHT 10009
#define IDS_TITLE_ALPHAMASK 10011
#define IDS_ERR_SIZEMISMATCH 10012
#define IDS_ERR_NOALPHAMASK 10013
#define IDS_FILTER_BMPPNG 10016
#define IDS_ERRORCODE 10017  /* the error box for a value no text is known for */

// Strings of the sizes command
#define IDS_SIZE_TITLE 10020 /* a new item's title: the source's, then its size */
#define IDS_ASK_LARGEIMAGES 10021 /* Create asks whether to write images larger than 256; %1: their rows */
#define IDS_ERR_SIZESTOOSMALL 10022 /* the source is smaller than every standard size */
#define IDS_LARGEIMAGE_ROW 10023    /* "“%1”：%2 × %3": one of those images, its title and size */
#define IDS_LARGEIMAGES_MORE 10024  /* "……另有 %1 项": how many more there are than rows shown */

// Icons and programs as input: the icon group chooser and its strings
#define IDD_CHOOSEICON 3
#define IDC_GROUPLIST 300
#define IDS_FILTER_SUPPORTED 10030
#define IDS_FILTER_ICONS 10031
#define IDS_ENTRY_TITLE 10032      /* "%1 (%2 × %3, %4 位)": an item read from an icon's bitmap entry */
#define IDS_ENTRY_TITLE_PNG 10033  /* "%1 (%2 × %3, PNG)": one read from a PNG entry */
#define IDS_SKIPPED_ENTRIES 10034  /* "“%1”中有 %3 ...": the entries of an icon that could not be read */
#define IDS_GROUP_ROW 10035        /* "%1：%2": a group in the chooser, its name or number and its sizes */
#define IDS_GROUP_SIZE 10036       /* "%1 × %2 (%3 位)": one size of a group */
#define IDS_GROUP_SIZE_ANY 10037   /* "%1 × %2": one size of a group without a bit count */

// Messages that name a file (%1: its title, or its path when titles collide), and the question before the list is dropped
#define IDS_ERR_FILEMISSING 10040
#define IDS_ERR_FILEUNREADABLE 10041
#define IDS_ERR_NOTANIMAGE 10042
#define IDS_ERR_FILETOOLARGE 10043
#define IDS_ERR_MASKSIZE 10044
#define IDS_ASK_DISCARDLIST 10045

// The command line: its help and its messages (%1: a file, an option or a value; %2: the reason; %3: a detail)
#define IDS_CLI_HELP 10050
#define IDS_CLI_UNKNOWNOPTION 10051
#define IDS_CLI_MISSINGVALUE 10052
#define IDS_CLI_BADVALUE 10053
#define IDS_CLI_NOIMAGE 10054
#define IDS_CLI_NOIMAGEAFTER 10055
#define IDS_CLI_TWOCUSTOM 10056
#define IDS_CLI_NOALPHA 10057
#define IDS_CLI_BUILDFAILED 10058 /* the item's file, then the system's reason */
#define IDS_CLI_WRITEFAILED 10059 /* the icon's full path, then the system's reason */
#define IDS_CLI_SIZESTOOLARGE 10060
#define IDS_CLI_NOOUTPUT 10061
#define IDS_CLI_REFUSEDENTRY 10062 /* --list: "%1 ...（%2）", an entry's index and why Add skips it */
#define IDS_CLI_HELP_EXIT 10063 /* --help after the options: the exit codes */
#define IDS_OPT_OUTPUT 10080
#define IDS_OPT_CORNER 10081
#define IDS_OPT_COLOR 10082
#define IDS_OPT_MASK 10083
#define IDS_OPT_ALPHA 10084
#define IDS_OPT_OPAQUE 10085
#define IDS_OPT_PNG 10086
#define IDS_OPT_NOPNG 10087
#define IDS_OPT_AUTO 10088
#define IDS_OPT_SIZES 10089
#define IDS_OPT_HOTSPOT 10090
#define IDS_OPT_RATE 10091
#define IDS_OPT_LIST 10092
#define IDS_OPT_HELP 10093
/* the names of option values in --help */
#define IDS_ARG_FILE 10094
#define IDS_ARG_CORNER 10095
#define IDS_ARG_COLOR 10096
#define IDS_ARG_SIZES 10097
#define IDS_ARG_POINT 10098
#define IDS_ARG_MILLISECONDS 10099
#define IDS_ARG_GROUP 10110
#define IDS_OPT_GROUP 10111
#define IDS_OPT_RECOMPRESS 10117
#define IDS_OPT_NORECOMPRESS 10118

// Cursors: hot spots and animated cursors
#define IDS_FRAME_NAME 10070          /* "%1 第 %2 帧": a frame of an animated cursor, before its entry's size */
#define IDS_CLI_HOTSPOTOUTSIDE 10071  /* the image's file; the hot spot follows */
#define IDS_FILTER_CUR 10072
#define IDS_FILTER_ANI 10073
#define IDS_ERR_WRITEFAILED 10076 /* Create: the target's full path, then the system's reason */
#define IDS_ERR_ITEMFAILED 10077
// Icons written into programs
#define IDS_FILTER_PROGRAMS 10112
#define IDS_ERR_PROGRAMSIGNED 10113    /* the program's full path: a signature would break */
#define IDS_ERR_PROGRAMDAMAGED 10114   /* the program's name: not a sound program */
#define IDS_ERR_PROGRAMRESOURCES 10115 /* the program's full path: its resources can't be rewritten */
#define IDS_ERR_NOGROUP 10116          /* the program's name; %3 the group asked for */  /* an item's title, then why Create or the sizes command refused it */
#define IDS_HOTSPOT_SIZE 10074  /* the hot spot dialog: "%1 × %2 ..." the image's width and height */

// The hot spot dialog and the animated cursor's rate
#define IDD_HOTSPOT 4
#define IDD_RATE 5
#define IDC_HOTSPOT 121  /* the context menu's command */
#define IDC_RECOMPRESS 122  /* the context menu's: kept PNG bytes written anew when smaller */
#define IDC_HOTSPOT_PICTURE 400
#define IDC_HOTSPOT_X 401
#define IDC_HOTSPOT_Y 402
#define IDC_HOTSPOT_SIZE 403
#define IDC_RATE 410

// --check and --fix: the findings' lines and the rules' texts
#define IDS_OPT_CHECK 10400  /* --help: --check, its files follow */
#define IDS_OPT_FIX 10401  /* --help: --fix */
#define IDS_CLI_NOCHECKFILE 10402  /* --check without a file */
#define IDS_CHECK_LINE 10403  /* a finding: "%1: %2: %3: %4" the file as typed, the entry, the rule's id, the rule's text */
#define IDS_CHECK_ENTRYBMP 10404  /* a bitmap entry: its index, width, height, bits per pixel */
#define IDS_CHECK_ENTRYPNG 10405  /* a PNG entry: its index, width, height */
#define IDS_CHECK_ENTRY 10406  /* an entry that could not be read: its index */
#define IDS_CHECK_FRAMEENTRY 10407  /* an animated cursor's frame (from 1), then its entry */
#define IDS_CHECK_FRAME 10408  /* an animated cursor's frame as a whole (from 1) */
#define IDS_CHECK_WHOLEFILE 10409  /* the whole file */
#define IDS_CHECK_NOTFIXED 10410  /* --fix: a finding's line that no fix mends */
#define IDS_CHECK_WIDTH 10411  /* directory fields */
#define IDS_CHECK_HEIGHT 10412
#define IDS_CHECK_BITCOUNT 10413
#define IDS_CHECK_COLORCOUNT 10414
#define IDS_RULE_UNREADABLE 10420  /* the rules' texts; inserts as icon/icon_check.h lists the finding's values */
#define IDS_RULE_ENTRYOUTSIDE 10421  /* offset, bytes */
#define IDS_RULE_ENTRYOVERLAP 10422  /* offset, bytes, the other entry */
#define IDS_RULE_ENTRYUNREADABLE 10423  /* why Add skips it */
#define IDS_RULE_PNGNOTRGBA 10424  /* bit depth, colour type */
#define IDS_RULE_DIRECTORY 10425  /* the field, the directory's value, the entry's own */
#define IDS_RULE_BITMAPHEIGHT 10426  /* the header's height, the image's */
#define IDS_RULE_MASKMISSING 10427
#define IDS_RULE_MASKALPHA 10428  /* the pixels */
#define IDS_RULE_DUPLICATE 10429  /* the first entry */
#define IDS_RULE_NOTSQUARE 10430
#define IDS_RULE_OVER256 10431
#define IDS_RULE_LARGEBITMAP 10432  /* the entry's bytes */
#define IDS_RULE_SMALLPNG 10433
#define IDS_RULE_MISSINGSIZES 10434  /* the missing sides */
#define IDS_RULE_HOTSPOTOUTSIDE 10435  /* x, y */
#define IDS_RULE_HOTSPOTS 10436  /* x, y, the entry compared with, its x, y */
#define IDS_RULE_ANIRATE 10437  /* the step (from 1) */
#define IDS_RULE_ANISEQUENCE 10438  /* the step, the frame it names (both from 1), the frames */
#define IDS_RULE_ANIFRAMESIZES 10439  /* width, height, the first frame's width, height */
#define IDS_CHECK_LISTSEPARATOR 10440  /* between the missing sides */
