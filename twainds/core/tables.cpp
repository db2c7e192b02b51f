#include "tables.h"

namespace qarn::twain {

const camera_side_row camera_side_table[3] = {
    {1, "正面"},  // front
    {2, "背面"},  // back
    {0, "双面"},  // duplex
};

const power_save_time_row power_save_time_table[8] = {
    {0, "不休眠"},                 // no sleep
    {1, "五分钟"},                 // five minutes
    {2, "十分钟"},                 // ten minutes
    {3, ""},       {4, "半小时"},  // half an hour
    {5, "一小时"},                 // one hour
    {6, "两小时"},                 // two hours
    {7, "四小时"},                 // four hours
};

}  // namespace qarn::twain
