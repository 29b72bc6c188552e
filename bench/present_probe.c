// SPDX-License-Identifier: GPL-2.0-or-later
/* Preloaded into a windowed tika or umzug by bench_window: writes the
 * monotonic time of every presented frame (SDL_RenderPresent, or
 * SDL_UpdateWindowSurface(Rects) for a host that draws into the window
 * surface) to the file named by TU_PRESENT_LOG. A host that loads SDL with
 * dlopen is served through dlsym, which hands it the timed versions. The
 * first frames are flushed at once, so that they survive a kill. The process
 * is not changed otherwise. */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static FILE* log_file;
static int present_count;
static int in_render_present; /* a software renderer presents through the surface */
/* SDL_GL_GetProcAddress, for the name of the OpenGL implementation. */
static void* (*gl_get_proc)(const char*);

static long long NowNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void Record(const char* renderer) {
  const long long now = NowNs();
  if (present_count == 0) {
    const char* path = getenv("TU_PRESENT_LOG");
    if (path) log_file = fopen(path, "w");
    if (log_file) fprintf(log_file, "renderer %s\n", renderer);
    /* Behind SDL's OpenGL renderers, whose context is current here: which
     * OpenGL it is (a GPU's driver, or Mesa's software llvmpipe). */
    if (log_file && strncmp(renderer, "opengl", 6) == 0 && gl_get_proc) {
      const unsigned char* (*get_string)(unsigned) =
          (const unsigned char* (*)(unsigned))gl_get_proc("glGetString");
      const unsigned char* name = get_string ? get_string(0x1F01 /* GL_RENDERER */) : NULL;
      if (name) fprintf(log_file, "gl_renderer %s\n", (const char*)name);
    }
  }
  ++present_count;
  if (!log_file) return;
  fprintf(log_file, "present %lld\n", now);
  if (present_count <= 4) fflush(log_file);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (!gl_get_proc) gl_get_proc = (void* (*)(const char*))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
  char name[64] = "unknown";
  if (present_count == 0) {
    SDL_RendererInfo info;
    int (*get_info)(SDL_Renderer*, SDL_RendererInfo*) =
        (int (*)(SDL_Renderer*, SDL_RendererInfo*))dlsym(RTLD_NEXT, "SDL_GetRendererInfo");
    if (get_info && get_info(renderer, &info) == 0 && info.name)
      snprintf(name, sizeof name, "%s", info.name);
  }
  in_render_present = 1;
  real(renderer);
  in_render_present = 0;
  Record(name);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  const int result = real(window);
  if (!in_render_present) Record("window-surface");
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  static int (*real)(SDL_Window*, const SDL_Rect*, int);
  if (!real)
    real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT,
                                                             "SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, n);
  if (!in_render_present) Record("window-surface");
  return result;
}

/* A host that loads SDL with dlopen reaches these through dlsym on SDL's
 * handle, past the preloaded definitions: hand it the ones above instead. */
static void* (*real_dlsym)(void*, const char*);
static void (*sdl_render_present)(SDL_Renderer*);
static int (*sdl_update_surface)(SDL_Window*);
static int (*sdl_update_surface_rects)(SDL_Window*, const SDL_Rect*, int);
static int (*sdl_get_renderer_info)(SDL_Renderer*, SDL_RendererInfo*);

static void ProbeRenderPresent(SDL_Renderer* renderer) {
  char name[64] = "renderer";
  SDL_RendererInfo info;
  if (present_count == 0 && sdl_get_renderer_info && sdl_get_renderer_info(renderer, &info) == 0 &&
      info.name)
    snprintf(name, sizeof name, "%s", info.name);
  in_render_present = 1;
  sdl_render_present(renderer);
  in_render_present = 0;
  Record(name);
}
static int ProbeUpdateSurface(SDL_Window* window) {
  const int result = sdl_update_surface(window);
  if (!in_render_present) Record("window-surface");
  return result;
}
static int ProbeUpdateSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  const int result = sdl_update_surface_rects(window, rects, n);
  if (!in_render_present) Record("window-surface");
  return result;
}

void* dlsym(void* handle, const char* name) {
  if (!real_dlsym) {
    real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real_dlsym)
      real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
  }
  void* symbol = real_dlsym(handle, name);
  if (!symbol || handle == RTLD_NEXT || handle == RTLD_DEFAULT) return symbol;
  if (strcmp(name, "SDL_RenderPresent") == 0) {
    sdl_render_present = (void (*)(SDL_Renderer*))symbol;
    /* For the name of SDL's render driver in the log. */
    sdl_get_renderer_info =
        (int (*)(SDL_Renderer*, SDL_RendererInfo*))real_dlsym(handle, "SDL_GetRendererInfo");
    gl_get_proc = (void* (*)(const char*))real_dlsym(handle, "SDL_GL_GetProcAddress");
    return (void*)ProbeRenderPresent;
  }
  if (strcmp(name, "SDL_UpdateWindowSurface") == 0) {
    sdl_update_surface = (int (*)(SDL_Window*))symbol;
    return (void*)ProbeUpdateSurface;
  }
  if (strcmp(name, "SDL_UpdateWindowSurfaceRects") == 0) {
    sdl_update_surface_rects = (int (*)(SDL_Window*, const SDL_Rect*, int))symbol;
    return (void*)ProbeUpdateSurfaceRects;
  }
  return symbol;
}

__attribute__((destructor)) static void CloseLog(void) {
  if (log_file) fclose(log_file);
  log_file = NULL;
}
