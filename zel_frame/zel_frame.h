/* zel_frame: custom window frame for the host's top-level windows, and the embedding of
 * native browser windows as registered children of a host window (zel_eme_*).
 * Plain C exports with undecorated names, called through the JDK foreign-function interface.
 * Window handles are pointer-sized; int arguments and results are 32-bit signed. */
#ifndef ZEL_FRAME_H
#define ZEL_FRAME_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(ZEL_FRAME_BUILDING)
#define ZEL_EXPORT __declspec(dllexport)
#elif defined(_WIN32)
#define ZEL_EXPORT __declspec(dllimport)
#else
#define ZEL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of zel_install and zel_uninstall. */
enum {
  ZEL_OK = 0,
  ZEL_ERR_NULL_WINDOW = -1,
  ZEL_ERR_RECORD_STATE = -2, /* install: already installed; uninstall: not installed */
  ZEL_ERR_NO_MEMORY = -3,
  ZEL_ERR_SUBCLASS_FAILED = -4
};

/* Event codes passed to FrameEventCallback. */
enum {
  ZEL_EVENT_SIZE = 1,
  ZEL_EVENT_DPI_CHANGED = 2,
  ZEL_EVENT_COLORIZATION_CHANGED = 3,
  ZEL_EVENT_DESTROYED = 4,
  ZEL_EVENT_SETTING_CHANGED = 5,
  ZEL_EVENT_ENTER_SIZE_MOVE = 6,
  ZEL_EVENT_EXIT_SIZE_MOVE = 7
};

/* Called on the window's thread with the WPARAM and LPARAM of the message behind the event. */
typedef void (*FrameEventCallback)(void* hwnd, int32_t event_code, uint64_t wparam, int64_t lparam);

/* Nonzero: the point (96-DPI units from the window rectangle's top-left) is caption. */
typedef int32_t (*CaptionTestCallback)(void* hwnd, int32_t x, int32_t y);

/* Rectangles are half-open, in 96-DPI units from the window rectangle's top-left corner;
 * all four values 0 means not set. */
typedef struct TitleBarRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} TitleBarRect;

/* Built by the host in native memory: 80 bytes, 8-byte aligned, little-endian. */
typedef struct TitleBarLayout {
  int32_t caption_height;
  TitleBarRect sysmenu_rect;
  TitleBarRect minimize_rect;
  TitleBarRect maximize_rect;
  TitleBarRect close_rect;
  int32_t padding;
  CaptionTestCallback caption_test;
} TitleBarLayout;

ZEL_EXPORT void zel_init(void);
ZEL_EXPORT void zel_cleanup(void);
ZEL_EXPORT int32_t zel_install(void* hwnd, FrameEventCallback event_callback, int32_t round_corners);
ZEL_EXPORT int32_t zel_uninstall(void* hwnd);
ZEL_EXPORT void zel_set_title_bar(void* hwnd, const TitleBarLayout* layout);
ZEL_EXPORT void zel_set_background(void* hwnd, int32_t color);
ZEL_EXPORT int32_t zel_update_frame(void* hwnd);
ZEL_EXPORT int32_t zel_get_install_count(void);

/* ---- Embedded browser windows ---------------------------------------------------------- */

/* Results of the child-window exports; 0 also when the requested state already holds. */
enum {
  ZEL_EME_OK = 0,
  ZEL_EME_ERR_ARGUMENT = -1,         /* install: null host or capacity <= 0 */
  ZEL_EME_ERR_NOT_INSTALLED = -1,    /* uninstall, add_child, remove_child */
  ZEL_EME_ERR_NO_RECORD_MEMORY = -2, /* install */
  ZEL_EME_ERR_NO_TABLE_MEMORY = -3,  /* install */
  ZEL_EME_ERR_TABLE_GROWTH = -2,     /* add_child: no memory (the table cannot grow) */
  ZEL_EME_ERR_NOT_REGISTERED = -2,   /* remove_child */
  ZEL_EME_ERR_NULL_CHILD = -3,       /* add_child: the child is null */
  ZEL_EME_ERR_HOOK_FAILED = -4,      /* install, add_child: the window's procedure cannot be replaced (the
                                        window is gone, or belongs to another process); nothing is kept */
  ZEL_EME_ERR_NEGATIVE_COUNT = -1    /* swap_children: a count is negative; nothing changes */
};

/* Called with a registered child whose size changed. */
typedef void (*WasResizedCallback)(void* hwnd);

/* Host installation and child registry. */
ZEL_EXPORT int32_t zel_eme_install(void* host, int32_t capacity);
ZEL_EXPORT int32_t zel_eme_uninstall(void* host);
ZEL_EXPORT int32_t zel_eme_add_child(void* host, void* child, int32_t x, int32_t y, int32_t width, int32_t height);
ZEL_EXPORT int32_t zel_eme_remove_child(void* host, void* child);
ZEL_EXPORT int32_t zel_eme_get_child_count(void* host);

/* Geometry and synchronisation. */
ZEL_EXPORT void zel_eme_set_bounds(void* host, void* child, int32_t x, int32_t y, int32_t width, int32_t height);
ZEL_EXPORT int32_t zel_eme_sync(void* host);
ZEL_EXPORT int32_t zel_eme_sync_to(void* host);
ZEL_EXPORT void zel_eme_request_sync(void* host);

/* Visibility, cloaking and painting. */
ZEL_EXPORT void zel_eme_show_child(void* child);
ZEL_EXPORT void zel_eme_hide_child(void* child);
ZEL_EXPORT int32_t zel_eme_swap_children(void* host, void* const* hide, int32_t hide_count, void* const* show,
                                         int32_t show_count);
ZEL_EXPORT void zel_eme_cloak_child(void* window);
ZEL_EXPORT void zel_eme_uncloak_child(void* window);
ZEL_EXPORT void zel_eme_darken_browser(void* window, int32_t red, int32_t green, int32_t blue);
ZEL_EXPORT void zel_eme_set_fill_color(int32_t red, int32_t green, int32_t blue);
ZEL_EXPORT int32_t zel_eme_get_fill_color(void);
ZEL_EXPORT void zel_eme_suppress_parent_erase(void* window);

/* Input modes and resize notification. */
ZEL_EXPORT void zel_eme_set_drag_mode(void* host, int32_t enabled);
ZEL_EXPORT int32_t zel_eme_set_swing_text_focused(int32_t focused);
ZEL_EXPORT void zel_eme_set_was_resized_callback(WasResizedCallback callback);
ZEL_EXPORT void zel_eme_force_was_resized(void* child);

#ifdef __cplusplus
}

/* The Java side addresses these bytes by offset; any change breaks it. */
static_assert(sizeof(TitleBarLayout) == 80, "TitleBarLayout is 80 bytes");
static_assert(alignof(TitleBarLayout) == 8, "TitleBarLayout is 8-byte aligned");
static_assert(offsetof(TitleBarLayout, caption_height) == 0, "caption_height at 0");
static_assert(offsetof(TitleBarLayout, sysmenu_rect) == 4, "sysmenu_rect at 4");
static_assert(offsetof(TitleBarLayout, minimize_rect) == 20, "minimize_rect at 20");
static_assert(offsetof(TitleBarLayout, maximize_rect) == 36, "maximize_rect at 36");
static_assert(offsetof(TitleBarLayout, close_rect) == 52, "close_rect at 52");
static_assert(offsetof(TitleBarLayout, padding) == 68, "padding at 68");
static_assert(offsetof(TitleBarLayout, caption_test) == 72, "caption_test at 72");
#endif

#endif
