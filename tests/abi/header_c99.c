/* A plain C host's view of the library: every declaration of the public header, used once. */
#include "korvi_models.h"

static korvi_get_device_batch_fn get_batch = get_device_batch;
static korvi_cb_message_sink sink;
static korvi_routine routine;

int korvi_header_probe(void) {
    korvi_evaluation_frame frame = {{0}, {0}, {0}, 0, {0}, 0, 0, 0, 0, 0};
    const bool found = get_batch != 0 && sink == 0 && routine == 0;
    return (int)(found + frame.flag + (KORVI_NONE == 0xFFFFFFFFu) + KORVI_HOOK_READER + KORVI_CB_LAST +
                 KORVI_SEVERITY_ERROR + KORVI_EVAL_NONE + KORVI_FRAME_POINT_COUNT_OFFSET);
}
