// model/image_list.cpp
#include "model/list_item.h"

std::vector<LISTITEM> imageList;
