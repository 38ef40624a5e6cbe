#include "product/ProductDefinition.h"
