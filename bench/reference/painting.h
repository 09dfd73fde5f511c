// The program's painting choices, made the same way by each bare reference
// window so that its figures compare like with like. Included by each
// reference program, which the benchmarks compile on its own.
#pragma once

#include <gtk/gtk.h>
#include <string.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

// The program's compositing setting: only what changed is drawn again.
static void paint_only_what_changed(WebKitSettings* settings)
{
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize index = 0; index < webkit_feature_list_get_length(features); ++index) {
        WebKitFeature* feature = webkit_feature_list_get(features, index);
        if (!strcmp(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing"))
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

// The program's process setting: without a GPU render node, WebKit paints on
// the CPU rather than on GL emulated in software.
static void prefer_cpu_painting_without_gpu(void)
{
    GDir* devices = g_dir_open("/dev/dri", 0, NULL);
    if (devices) {
        const char* name;
        while ((name = g_dir_read_name(devices))) {
            char* path = g_build_filename("/dev/dri", name, NULL);
            gboolean usable = g_str_has_prefix(name, "renderD") && access(path, R_OK | W_OK) == 0;
            g_free(path);
            if (usable) {
                g_dir_close(devices);
                return;
            }
        }
        g_dir_close(devices);
    }
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}
