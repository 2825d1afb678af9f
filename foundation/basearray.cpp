#include "foundation/basearray.h"

// The element types of the seven array classes, compiled once here.
template class BaseArray<double>;
template class BaseArray<float>;
template class BaseArray<int32_t>;
template class BaseArray<int16_t>;
template class BaseArray<uint8_t>;
