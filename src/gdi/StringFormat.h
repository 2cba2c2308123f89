// The framework's text patterns filled in, as wsprintf fills a "%u".
#pragma once

#include <QString>
#include <initializer_list>

// strPattern with each "%u" replaced by the next of numbers, in order, and "%%" by "%".
QString FormatUnsigned(const QString& strPattern, std::initializer_list<unsigned> numbers);
