/* A plain C host built against the installed library: it lists the models and opens and closes a batch
 * of each. */
#include <korvi_models.h>
#include <stdio.h>

int main(void) {
    if (get_version() != KORVI_VERSION) {
        fprintf(stderr, "library interface version %#x, header %#x\n", (unsigned)get_version(), KORVI_VERSION);
        return 1;
    }
    for (uint32_t i = 0; i < num_models_supported(); ++i) {
        const char* name = model_name(i);
        void* batch = get_device_batch(name);
        if (batch == NULL) {
            fprintf(stderr, "no batch of %s\n", name);
            return 1;
        }
        destroy_device_batch(batch);
        puts(name);
    }
    return 0;
}
