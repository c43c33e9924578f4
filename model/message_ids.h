/* model/message_ids.h - the strings whose negated ids are last-error values of
   the program's own (a plain header: the resource compiler reads it too). */
#pragma once

#define IDS_ERR_BADIMAGE 10010 /* "图像文件无效。": no reader accepts the file */
#define IDS_ERR_BADALPHA 10015 /* "Alpha 通道无效。": no alpha channel to store */
#define IDS_ERR_NOICONS 10075 /* "“%1”中没有图标。": a sound program that holds no icon group */
#define IDS_ERR_TOOLARGE 10018 /* "图像太大，无法打开。": a sound image past the program's limits */
