// A hint-item button's scene fields.
#include "puzzle/ItemController.h"

#include "platform/ComponentFields.h"

bool ItemController::readFields(engine::ComponentFields& fields) {
    return fields.get("itemNum", itemNum) && fields.get("state", state);
}
