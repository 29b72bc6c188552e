// SPDX-License-Identifier: GPL-2.0-or-later
// What one presented frame costs in a window of the default size, call by
// call: through an SDL renderer (clear to the border colour, upload the
// picture as a streaming texture, copy it scaled into the 4:3 area, present),
// and through the window surface with our own nearest-neighbour scaling, of
// the whole picture or of the changed rows only. Runs against whatever
// display DISPLAY names; honours SDL_RENDER_DRIVER and
// SDL_FRAMEBUFFER_ACCELERATION.
//
//   bench_present_cost [--frames=N] [--scale=N]
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

struct Variant {
  const char* name;
  Uint32 format;   // texture format
  bool clear;      // clear the whole target every frame
  bool band_only;  // upload only the rows that changed (umzug's band)
};

struct Cost {
  double clear = 0, upload = 0, copy = 0, present = 0, cpu_total = 0;
};

Cost Measure(SDL_Renderer* r, int w, int h, const Variant& v, int frames, int out_w, int out_h) {
  SDL_Texture* t = SDL_CreateTexture(r, v.format, SDL_TEXTUREACCESS_STREAMING, w, h);
  const int bpp = v.format == SDL_PIXELFORMAT_RGB24 ? 3 : 4;
  std::vector<uint8_t> pixels(size_t(w) * h * bpp);
  Cost c;
  const int band_y = h * 92 / 200, band_h = h * 32 / 200;
  const std::clock_t cpu0 = std::clock();
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  for (int f = 0; f < frames; ++f) {
    pixels[size_t(f) % pixels.size()] ^= 0xFF;
    auto t0 = Clock::now();
    if (v.clear || f == 0) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
    }
    auto t1 = Clock::now();
    if (v.band_only) {
      SDL_Rect rows{0, band_y, w, band_h};
      SDL_UpdateTexture(t, &rows, pixels.data() + size_t(band_y) * w * bpp, w * bpp);
    } else {
      SDL_UpdateTexture(t, nullptr, pixels.data(), w * bpp);
    }
    auto t2 = Clock::now();
    // The 4:3 picture with a border of 8 per 640 all round.
    const int pw = out_w * 640 / 656, ph = pw * 3 / 4;
    SDL_Rect dst{(out_w - pw) / 2, (out_h - ph) / 2, pw, ph};
    SDL_RenderCopy(r, t, nullptr, &dst);
    auto t3 = Clock::now();
    SDL_RenderPresent(r);
    auto t4 = Clock::now();
    c.clear += Us(t1 - t0);
    c.upload += Us(t2 - t1);
    c.copy += Us(t3 - t2);
    c.present += Us(t4 - t3);
  }
  c.cpu_total = double(std::clock() - cpu0) / CLOCKS_PER_SEC * 1e6;
  c.clear /= frames;
  c.upload /= frames;
  c.copy /= frames;
  c.present /= frames;
  c.cpu_total /= frames;
  SDL_DestroyTexture(t);
  return c;
}

int Arg(int argc, char** argv, const char* name, int fallback) {
  const size_t len = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, len) == 0 && argv[i][len] == '=')
      return std::atoi(argv[i] + len + 1);
  }
  return fallback;
}

// The window-surface path: no renderer; the picture is scaled by nearest
// neighbour straight into the window's surface (shared memory on X11), and
// only the rows that changed are scaled and pushed.
Cost MeasureSurface(SDL_Window* win, int w, int h, bool band_only, int frames) {
  SDL_Surface* s = SDL_GetWindowSurface(win);
  Cost c;
  if (!s || s->format->BytesPerPixel != 4) return c;
  std::vector<uint32_t> picture(size_t(w) * h);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i * 2654435761u);
  const int pw = s->w * 640 / 656, ph = pw * 3 / 4;
  const SDL_Rect dst{(s->w - pw) / 2, (s->h - ph) / 2, pw, ph};
  std::vector<int> column(size_t(dst.w));
  for (int x = 0; x < dst.w; ++x) column[size_t(x)] = x * w / dst.w;
  SDL_FillRect(s, nullptr, 0);
  SDL_UpdateWindowSurface(win);
  const int band_top = band_only ? 92 : 0, band_rows = band_only ? 32 : h;
  const std::clock_t cpu0 = std::clock();
  for (int f = 0; f < frames; ++f) {
    picture[size_t(band_top) * w + size_t(f) % size_t(w)] ^= 0xFFFFFF;
    auto t0 = Clock::now();
    // Destination rows whose source row lies in the changed span.
    const int y0 = (band_top * dst.h + h - 1) / h,
              y1 = ((band_top + band_rows) * dst.h + h - 1) / h;
    SDL_LockSurface(s);
    for (int y = y0; y < y1; ++y) {
      const uint32_t* src = picture.data() + size_t(y * h / dst.h) * w;
      uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                  size_t(dst.y + y) * s->pitch) +
                      dst.x;
      if (y > y0 && (y * h / dst.h) == ((y - 1) * h / dst.h)) {
        std::memcpy(out, reinterpret_cast<uint8_t*>(out) - s->pitch, size_t(dst.w) * 4);
        continue;
      }
      for (int x = 0; x < dst.w; ++x) out[x] = src[column[size_t(x)]];
    }
    SDL_UnlockSurface(s);
    auto t1 = Clock::now();
    const SDL_Rect rows{dst.x, dst.y + y0, dst.w, y1 - y0};
    SDL_UpdateWindowSurfaceRects(win, &rows, 1);
    auto t2 = Clock::now();
    c.copy += Us(t1 - t0);
    c.present += Us(t2 - t1);
  }
  c.cpu_total = double(std::clock() - cpu0) / CLOCKS_PER_SEC * 1e6 / frames;
  c.copy /= frames;
  c.present /= frames;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = Arg(argc, argv, "--frames", 200);
  const int scale = Arg(argc, argv, "--scale", 2);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_present_cost: %s\n", SDL_GetError());
    return 2;
  }
  const int out_w = 656 * scale, out_h = 496 * scale;
  SDL_Window* win = SDL_CreateWindow("present cost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     out_w, out_h, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  if (!r) {
    std::fprintf(stderr, "bench_present_cost: %s\n", SDL_GetError());
    return 2;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  const char* fb = std::getenv("SDL_FRAMEBUFFER_ACCELERATION");
  std::printf(
      "\n### Cost of one presented frame (%s renderer, SDL_FRAMEBUFFER_ACCELERATION=%s, window "
      "%dx%d, CPU us per frame)\n\n",
      info.name, fb ? fb : "unset", out_w, out_h);
  std::printf(
      "| picture | variant | clear | upload | scaled copy | present | CPU per frame | at 70 Hz "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const Variant variants[] = {
      {"SDL renderer, RGB24 texture, clear every frame", SDL_PIXELFORMAT_RGB24, true, false},
      {"XRGB8888 texture, clear every frame", SDL_PIXELFORMAT_RGB888, true, false},
      {"XRGB8888 texture, clear only when needed", SDL_PIXELFORMAT_RGB888, false, false},
      {"XRGB8888, no clear, only the band's rows uploaded", SDL_PIXELFORMAT_RGB888, false, true},
  };
  const struct { int w, h; } pictures[] = {{320, 200}, {640, 480}};
  for (const auto& p : pictures) {
    for (const Variant& v : variants) {
      if (v.band_only && p.w != 320) continue;
      const Cost c = Measure(r, p.w, p.h, v, frames, out_w, out_h);
      std::printf("| %dx%d | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.1f %% |\n", p.w, p.h, v.name,
                  c.clear, c.upload, c.copy, c.present, c.cpu_total, c.cpu_total * 70 / 1e4);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);

  // The same picture through the window surface, scaled by our own loop.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* plain = SDL_CreateWindow("present cost, surface", SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, out_w, out_h, SDL_WINDOW_RESIZABLE);
  if (plain) {
    for (const auto& p : pictures) {
      for (const bool band : {false, true}) {
        if (band && p.w != 320) continue;
        const Cost c = MeasureSurface(plain, p.w, p.h, band, frames);
        std::printf(
            "| %dx%d | window surface, own nearest-neighbour scaling, %s | - | - | %.0f | %.0f | "
            "%.0f | %.1f %% |\n",
            p.w, p.h, band ? "only the band's rows scaled and pushed" : "whole picture", c.copy,
            c.present, c.cpu_total, c.cpu_total * 70 / 1e4);
      }
    }
    SDL_DestroyWindow(plain);
  }
  SDL_Quit();
  return 0;
}
