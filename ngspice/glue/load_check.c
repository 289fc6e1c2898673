/* The code models are compiled against one ngspice's structure layouts, so they load only into the
   simulator binary they were built for, recognised by its GNU build id. The device count is the
   first thing ngspice asks for; a foreign simulator gets none. */
#define _GNU_SOURCE
#include <elf.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

void* korvi_unchecked_device_count(void);

static int no_devices = 0;

struct build_id_search {
    int found;
};

static int object_has_build_id(struct dl_phdr_info* info, size_t size, void* data) {
    struct build_id_search* search = data;
    static const char expected[] = KORVI_NGSPICE_BUILD_ID;
    (void)size;
    for (int p = 0; p < info->dlpi_phnum && !search->found; ++p) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[p];
        if (segment->p_type != PT_NOTE) continue;
        const unsigned char* note = (const unsigned char*)(info->dlpi_addr + segment->p_vaddr);
        const unsigned char* end = note + segment->p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const ElfW(Nhdr)* header = (const ElfW(Nhdr)*)note;
            const unsigned char* name = note + sizeof(ElfW(Nhdr));
            const unsigned char* desc = name + ((header->n_namesz + 3) & ~3u);
            if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && memcmp(name, "GNU", 4) == 0 &&
                header->n_descsz * 2 == sizeof expected - 1) {
                char hex[sizeof expected];
                for (unsigned i = 0; i < header->n_descsz; ++i) snprintf(hex + 2 * i, 3, "%02x", desc[i]);
                if (memcmp(hex, expected, sizeof expected - 1) == 0) search->found = 1;
            }
            note = desc + ((header->n_descsz + 3) & ~3u);
        }
    }
    return search->found;
}

__attribute__((visibility("default"))) void* CMdevNum(void) {
    struct build_id_search search = {0};
    dl_iterate_phdr(object_has_build_id, &search);
    if (search.found) return korvi_unchecked_device_count();
    fprintf(stderr,
            "korvi code models: built for ngspice %s (build id %s), not for this simulator; "
            "no model loaded. Rebuild them with scripts/ngspice.sh.\n",
            KORVI_NGSPICE_VERSION, KORVI_NGSPICE_BUILD_ID);
    return &no_devices;
}
