// The blank test and the quoting of a typed value as a filter constant.
#include "filter_constant.h"

bool IsBlankText(const std::string& Text) {
    for (char Ch : Text) {
        if (static_cast<unsigned char>(Ch) > 32) {
            return false;
        }
    }
    return true;
}

std::string QuotedConstant(const std::string& Value) {
    std::string R = "'";
    for (char Ch : Value) {
        R += Ch;
        if (Ch == '\'') {
            R += '\'';
        }
    }
    R += '\'';
    return R;
}
