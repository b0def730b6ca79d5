#include "engine/render/RenderSystem.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <list>
#include <string_view>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlHandles.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/ContactSheet.h"
#include "engine/render/SmoothMotion.h"
#include "engine/render/SoftwareRaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

constexpr int kWorldLayer = 0;

Uint8 Channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Whether a window's renderer draws on the processor: SDL's own software
// renderer (no OpenGL at all), or an OpenGL that is a software rasterizer
// (Mesa's llvmpipe or softpipe, or another "software" one).
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  const std::string_view name = info.name;
  if (name == "software") return true;
  if (name != "opengl" && name != "opengles2") return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
  if (!text) return false;
  std::string gl = reinterpret_cast<const char*>(text);
  for (char& c : gl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* software : {"llvmpipe", "softpipe", "software", "swrast"})
    if (gl.find(software) != std::string::npos) return true;
  return false;
}

SDL_Color ToSdl(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// World units to view pixels under one camera.
struct WorldToView {
  Vec2 eye;
  float ppu = 1;
  Vec2 centre;
  Vec2 operator()(Vec3 w) const {
    return {(w.x - eye.x) * ppu + centre.x, (w.y - eye.y) * ppu + centre.y};
  }
};

// Rendered text lines, white, tinted per draw with colour and alpha modulation
// so that a fading text does not fill the cache with one texture per shade.
class TextCache {
 public:
  struct Entry {
    std::string text;
    int size;
    bool bold;
    sdl::TexturePtr texture;         // drawn by the renderer
    std::vector<std::uint8_t> mask;  // or its coverage, drawn by our rasteriser
    int width = 0, height = 0;
  };

  // The texture (or with asMask, the coverage) for a line, rendering it on a
  // miss; null when it cannot be drawn.
  const Entry* Get(SDL_Renderer* renderer, Fonts& fonts, const std::string& text, int size,
                   bool bold, bool asMask) {
    // The key is built in storage kept between lookups: a hit allocates nothing.
    KeyInto(key_, text, size, bold);
    const std::string& key = key_;
    if (auto it = index_.find(key); it != index_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return &*it->second;
    }
    auto* font = static_cast<TTF_Font*>(fonts.Get(size, bold));
    if (!font) return nullptr;
    sdl::SurfacePtr surface(
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) {
      ReportOnce(std::string("cannot render text: ") + TTF_GetError());
      return nullptr;
    }
    sdl::TexturePtr texture;
    std::vector<std::uint8_t> mask;
    if (asMask) {
      sdl::SurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      if (!argb) {
        ReportOnce(std::string("cannot read rendered text: ") + SDL_GetError());
        return nullptr;
      }
      mask.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
      for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
          mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w) +
               static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] >> 24);
      }
    } else {
      texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
      if (!texture) {
        ReportOnce(std::string("cannot make a texture for text: ") + SDL_GetError());
        return nullptr;
      }
      SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    }
    lru_.push_front(
        {text, size, bold, std::move(texture), std::move(mask), surface->w, surface->h});
    index_[key] = lru_.begin();
    while (lru_.size() > RenderSystem::kTextCacheCapacity) {
      const Entry& old = lru_.back();
      index_.erase(KeyOf(old.text, old.size, old.bold));
      lru_.pop_back();
    }
    return &lru_.front();
  }
  std::size_t size() const { return lru_.size(); }
  void Clear() {
    index_.clear();
    lru_.clear();
  }

 private:
  static void KeyInto(std::string& key, const std::string& text, int size, bool bold) {
    key.assign(text);
    key += '\0';
    key += std::to_string(size);
    key += bold ? 'b' : 'r';
  }
  static std::string KeyOf(const std::string& text, int size, bool bold) {
    std::string key = text;
    key += '\0';
    key += std::to_string(size);
    key += bold ? 'b' : 'r';
    return key;
  }
  void ReportOnce(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    Log::Error(message);
  }
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::string key_;
  bool reported_ = false;
};

}  // namespace

struct RenderSystem::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  Engine& engine;
  Fonts fonts;
  // Destruction runs upwards: text textures, then the renderer, then what it
  // draws into.
  std::shared_ptr<NativeWindow> window;
  sdl::SurfacePtr offscreen;
  // What our rasteriser draws into: offscreen, or the window's framebuffer.
  SDL_Surface* target = nullptr;
  bool targetBgra = false;  // the window's framebuffer, blue first
  sdl::RendererPtr renderer;
  TextCache texts;
  DrawList list;
  ViewRect view;
  int targetWidth = 0, targetHeight = 0;
  bool triedTarget = false;
  bool drawnSincePresent = false;  // a window frame waits for the runner's present
  // A window drawn on the processor: frames are drawn as headless ones are,
  // straight into the window's framebuffer (or, in a layout our rasteriser
  // does not write, into offscreen and copied there).
  bool windowFramebuffer = false;

  // Scratch buffers kept between frames so a frame allocates nothing new.
  std::vector<DrawVertex> verts;
  std::vector<std::uint32_t> idx;
  std::vector<SDL_Vertex> sdlVerts;
  std::vector<RasterVertex> rasterVerts;
  std::vector<int> sdlIdx;
  std::vector<Vec2> trailPoints;
  std::vector<Color> trailColors;
  std::vector<float> trailWidths;
  struct WorldItem {
    std::uint64_t seq;
    Component* component;
    int kind;  // 0 sprite, 1 trail, 2 text
  };
  std::vector<WorldItem> worldItems;
  std::vector<DrawList::Item> sortedItems;
  std::vector<SpriteRenderer*> sprites;
  std::vector<TrailRenderer*> trails;
  std::vector<TextMesh*> textMeshes;
  std::vector<SmoothMotion*> smoothMotions;
  // This frame's smoothly drawn objects that are drawn away from their
  // transforms, and by how much; everything below one moves with it.
  struct Smoothed {
    const GameObject* object;
    Vec3 offset;
  };
  std::vector<Smoothed> smoothed;

  void PlaceSmoothed();
  Vec3 OffsetOf(const GameObject* obj) const;

  bool EnsureTarget();
  void DropTarget();
  bool MakeOffscreen(int width, int height);
  bool MakeWindowTarget();
  void FollowWindowSize();
  void AddWorld();
  void AddSprite(const SpriteRenderer& s, const WorldToView& toView);
  void AddTrail(const TrailRenderer& t, const WorldToView& toView);
  void AddText(const TextMesh& t, const WorldToView& toView);
  void Draw(Color background);
  void WriteScreenshot(const std::string& file);
  Image Read() const;
};

void RenderSystem::Impl::PlaceSmoothed() {
  smoothed.clear();
  const PhysicsSystem* physics = engine.FindSystem<PhysicsSystem>();
  const std::uint64_t steps = physics ? physics->stepCount() : 0;
  const double fraction = physics ? physics->stepFraction() : 0;
  const bool trace = engine.config().traceDrawn && engine.trace().enabled();
  engine.world().FindObjectsOfType(smoothMotions);
  for (SmoothMotion* m : smoothMotions) {
    m->Observe(steps);
    const Vec3 at = m->Drawn(fraction);
    const Vec3 offset = at - m->transform().position();
    if (offset.x != 0 || offset.y != 0 || offset.z != 0)
      smoothed.push_back({m->gameObject(), offset});
    if (trace)
      engine.TraceEvent("drawn", {{"object", m->gameObject()->name()},
                                  {"x", Trace::Number(at.x)},
                                  {"y", Trace::Number(at.y)}});
  }
}

Vec3 RenderSystem::Impl::OffsetOf(const GameObject* obj) const {
  if (smoothed.empty()) return {};
  for (const GameObject* o = obj; o; o = o->parent())
    for (const Smoothed& s : smoothed)
      if (s.object == o) return s.offset;
  return {};
}

bool RenderSystem::Impl::EnsureTarget() {
  if (renderer) return true;
  if (triedTarget) return false;
  triedTarget = true;
  if (engine.headless()) {
    return MakeOffscreen(std::max(1, engine.config().width), std::max(1, engine.config().height));
  } else {
    auto* ws = engine.FindSystem<WindowSystem>();
    if (!ws || !ws->ok()) return false;  // the window system has said why
    window = ws->native();
    SDL_Window* w = window->window.get();
    renderer.reset(SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // Without a graphics driver (OpenGL drawn on the processor, a virtual
    // display, or no OpenGL at all), frames are drawn as headless ones are,
    // several times cheaper for these shapes, into the window's framebuffer;
    // unless SDL_RENDER_DRIVER chose a renderer.
    const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (renderer && !chosen && DrawsOnTheProcessor(renderer.get())) renderer.reset();
    if (!renderer && !chosen) {
      // The window's framebuffer without OpenGL below it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      windowFramebuffer = MakeWindowTarget();
      if (!windowFramebuffer) renderer.reset();
    }
    if (!renderer) renderer.reset(SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
      Log::Error(std::string("cannot draw into the window: ") + SDL_GetError());
      engine.Quit(1);
      return false;
    }
  }
  return true;
}

void RenderSystem::Impl::DropTarget() {
  texts.Clear();  // textures belong to the renderer that made them
  renderer.reset();
  target = nullptr;
  offscreen.reset();
}

bool RenderSystem::Impl::MakeOffscreen(int width, int height) {
  DropTarget();
  offscreen.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!offscreen) {
    Log::Error(std::string("cannot make the offscreen target: ") + SDL_GetError());
    return false;
  }
  renderer.reset(SDL_CreateSoftwareRenderer(offscreen.get()));
  if (!renderer) {
    Log::Error(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
    return false;
  }
  target = offscreen.get();
  targetBgra = false;
  return true;
}

bool RenderSystem::Impl::MakeWindowTarget() {
  SDL_Window* w = window->window.get();
  SDL_Surface* shown = SDL_GetWindowSurface(w);
  if (!shown) {
    Log::Error(std::string("cannot draw into the window's framebuffer: ") + SDL_GetError());
    return false;
  }
  const SDL_PixelFormat* f = shown->format;
  const bool fourBytes = f->BytesPerPixel == 4 && f->Gmask == 0x0000FF00u;
  const bool bgra = fourBytes && f->Rmask == 0x00FF0000u && f->Bmask == 0x000000FFu;
  const bool rgba = fourBytes && f->Rmask == 0x000000FFu && f->Bmask == 0x00FF0000u;
  if (!bgra && !rgba) {
    // Another layout: drawn offscreen and converted in the copy.
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    return MakeOffscreen(std::max(1, pw), std::max(1, ph));
  }
  // Straight into the framebuffer: no second frame in memory, no copy.
  DropTarget();
  renderer.reset(SDL_CreateSoftwareRenderer(shown));
  if (!renderer) {
    Log::Error(std::string("cannot draw into the window's framebuffer: ") + SDL_GetError());
    return false;
  }
  target = shown;
  targetBgra = bgra;
  return true;
}

// A window drawn through its framebuffer draws at its size in pixels.
void RenderSystem::Impl::FollowWindowSize() {
  if (!windowFramebuffer) return;
  int pw = 0, ph = 0;
  SDL_GetWindowSizeInPixels(window->window.get(), &pw, &ph);
  if (pw <= 0 || ph <= 0 || (target && pw == target->w && ph == target->h)) return;
  // A new size gives the window a new framebuffer.
  if (!MakeWindowTarget()) renderer.reset();
}

void RenderSystem::Impl::AddSprite(const SpriteRenderer& s, const WorldToView& toView) {
  const Color c = s.color();
  if (c.a <= 0) return;
  const std::vector<Vec2>* points;
  const std::vector<std::uint32_t>* indices;
  s.Triangles(points, indices);
  if (indices->empty()) return;
  const Affine& m = s.transform().worldMatrix();
  const Vec3 off = OffsetOf(s.gameObject());
  verts.clear();
  for (Vec2 p : *points) verts.push_back({toView(m.Apply({p.x, p.y, 0}) + off), c});
  list.AddTriangles(kWorldLayer, s.sortingOrder, verts, *indices);
}

void RenderSystem::Impl::AddTrail(const TrailRenderer& t, const WorldToView& toView) {
  const auto& pts = t.points();
  const float life = t.time();
  if (pts.empty() || life <= 0 || t.width <= 0) return;
  trailPoints.clear();
  trailColors.clear();
  trailWidths.clear();
  auto add = [&](Vec3 world, double at) {
    const Vec2 p = toView(world);
    if (!trailPoints.empty()) {
      const Vec2 d = p - trailPoints.back();
      if (d.Dot(d) < 1e-6f) return;  // same pixel as the last: no direction
    }
    trailPoints.push_back(p);
    // The point's age for now; colour and width follow once the strip is known.
    trailWidths.push_back(std::clamp(static_cast<float>((t.headTime() - at) / life), 0.0f, 1.0f));
  };
  add(t.head(), t.headTime());
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) add(it->position, it->time);
  const std::size_t n = trailPoints.size();
  if (n < 2) return;
  // Along its length: how far down the strip from the head each point lies.
  float total = 0;
  if (t.fadeAlongLength)
    for (std::size_t i = 1; i < n; ++i) total += (trailPoints[i] - trailPoints[i - 1]).Length();
  float along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && total > 0) along += (trailPoints[i] - trailPoints[i - 1]).Length();
    const float age = total > 0 ? std::max(trailWidths[i], along / total) : trailWidths[i];
    trailColors.push_back(Color::Lerp(t.startColor, t.endColor, age));
    trailWidths[i] = t.width * (1.0f - age) * toView.ppu * 0.5f;
  }
  verts.clear();
  idx.clear();
  for (std::size_t i = 0; i < n; ++i) {
    // The normal of the mean direction through the point keeps joints closed.
    const Vec2 a = trailPoints[i == 0 ? 0 : i - 1];
    const Vec2 b = trailPoints[i + 1 < n ? i + 1 : n - 1];
    Vec2 d = b - a;
    const float len = d.Length();
    d = len > 0 ? d / len : Vec2{1, 0};
    const Vec2 normal{-d.y, d.x};
    const Vec2 off = normal * trailWidths[i];
    verts.push_back({trailPoints[i] + off, trailColors[i]});
    verts.push_back({trailPoints[i] - off, trailColors[i]});
  }
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const std::uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    idx.insert(idx.end(), {l0, r0, l1, r0, r1, l1});
  }
  list.AddTriangles(kWorldLayer, t.sortingOrder, verts, idx);
}

void RenderSystem::Impl::AddText(const TextMesh& t, const WorldToView& toView) {
  const Color c = t.color();
  if (t.text.empty() || c.a <= 0) return;
  const float scale = std::fabs(t.transform().lossyScale().y);
  const int px = static_cast<int>(std::lround(t.fontSize * scale * toView.ppu));
  if (px < 1) return;
  const Vec2 anchor = toView(t.transform().position() + OffsetOf(t.gameObject()));
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = t.text.find('\n', start);
    lines.push_back(t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const float lineHeight = fonts.Measure(lines.front(), px, t.bold).height;
  float top = anchor.y + lineHeight * static_cast<float>(lines.size()) * 0.5f;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      const float w = fonts.Measure(line, px, t.bold).width;
      float left = anchor.x;
      if (t.alignment == TextAlignment::Center)
        left -= w * 0.5f;
      else if (t.alignment == TextAlignment::Right)
        left -= w;
      list.AddText(kWorldLayer, t.sortingOrder, {std::round(left), std::round(top)},
                   TextRun{line, px, t.bold, c});
    }
    top -= lineHeight;
  }
}

void RenderSystem::Impl::AddWorld() {
  Camera* camera = Camera::Main();
  if (!camera) return;
  const Input& in = engine.input();
  WorldToView toView;
  toView.eye = (camera->transform().position() + OffsetOf(camera->gameObject())).xy();
  toView.ppu = camera->PixelsPerUnit();
  toView.centre = {static_cast<float>(in.screenWidth()) * 0.5f,
                   static_cast<float>(in.screenHeight()) * 0.5f};
  World& world = engine.world();
  // One pass in creation order across the three kinds; the draw list's stable
  // sort then puts sorting order first.
  worldItems.clear();
  world.FindObjectsOfType(sprites);
  for (auto* s : sprites) worldItems.push_back({s->sequence(), s, 0});
  world.FindObjectsOfType(trails);
  for (auto* t : trails) worldItems.push_back({t->sequence(), t, 1});
  world.FindObjectsOfType(textMeshes);
  for (auto* t : textMeshes) worldItems.push_back({t->sequence(), t, 2});
  std::sort(worldItems.begin(), worldItems.end(),
            [](const WorldItem& a, const WorldItem& b) { return a.seq < b.seq; });
  for (const WorldItem& item : worldItems) {
    switch (item.kind) {
      case 0:
        AddSprite(*static_cast<SpriteRenderer*>(item.component), toView);
        break;
      case 1:
        AddTrail(*static_cast<TrailRenderer*>(item.component), toView);
        break;
      default:
        AddText(*static_cast<TextMesh*>(item.component), toView);
        break;
    }
  }
}

void RenderSystem::Impl::Draw(Color background) {
  SDL_Renderer* r = renderer.get();
  SDL_GetRendererOutputSize(r, &targetWidth, &targetHeight);
  view = LetterboxView(targetWidth, targetHeight);
  const Input& in = engine.input();
  // View pixels of the draw list to target pixels (they differ on high-density
  // displays, where the window's points are not the renderer's pixels).
  const float kx = in.screenWidth() > 0
                       ? static_cast<float>(view.width) / static_cast<float>(in.screenWidth())
                       : 1;
  const float ky = in.screenHeight() > 0
                       ? static_cast<float>(view.height) / static_cast<float>(in.screenHeight())
                       : 1;
  const float screenH = static_cast<float>(in.screenHeight());
  auto toTarget = [&](Vec2 p) {
    return SDL_FPoint{static_cast<float>(view.x) + p.x * kx,
                      static_cast<float>(view.y) + (screenH - p.y) * ky};
  };

  const SDL_Rect viewRect{view.x, view.y, view.width, view.height};
  const bool fillsTarget =
      view.x == 0 && view.y == 0 && view.width == targetWidth && view.height == targetHeight;
  // Into a surface of our own (offscreen, or the window's framebuffer),
  // triangles and text masks go through our span rasteriser straight into its
  // pixels; SDL's renderer is flushed before each triangle batch so that the
  // order holds.
  const bool direct = target != nullptr;
  RasterTarget raster;
  const RasterRect rasterClip{view.x, view.y, view.x + view.width, view.y + view.height};
  if (direct) {
    raster = {static_cast<std::uint8_t*>(target->pixels), target->w, target->h, target->pitch,
              targetBgra};
    // The bars (at most two of these four are not empty), then the view.
    RasterFill(raster, {0, 0, view.x, targetHeight}, 0, 0, 0, 255);
    RasterFill(raster, {view.x + view.width, 0, targetWidth, targetHeight}, 0, 0, 0, 255);
    RasterFill(raster, {view.x, 0, view.x + view.width, view.y}, 0, 0, 0, 255);
    RasterFill(raster, {view.x, view.y + view.height, view.x + view.width, targetHeight}, 0, 0, 0,
               255);
    RasterFill(raster, rasterClip, Channel(background.r), Channel(background.g),
               Channel(background.b), 255);
  } else if (fillsTarget) {
    // No bars: one clear in the background colour (a second fill of the whole
    // view is a second pass over every pixel).
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, Channel(background.r), Channel(background.g), Channel(background.b),
                           255);
    SDL_RenderClear(r);
  } else {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, Channel(background.r), Channel(background.g), Channel(background.b),
                           255);
    SDL_RenderFillRect(r, &viewRect);
  }
  // Nothing spills onto the bars.
  if (!fillsTarget || direct) SDL_RenderSetClipRect(r, &viewRect);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

  const auto& vs = list.vertices();
  if (direct) {
    rasterVerts.resize(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
      const SDL_FPoint p = toTarget(vs[i].position);
      const SDL_Color c = ToSdl(vs[i].color);
      rasterVerts[i] = {p.x, p.y, c.r, c.g, c.b, c.a};
    }
  } else {
    sdlVerts.resize(vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i)
      sdlVerts[i] = SDL_Vertex{toTarget(vs[i].position), ToSdl(vs[i].color), SDL_FPoint{0, 0}};
  }
  const auto& is = list.indices();

  auto flushTriangles = [&] {
    if (sdlIdx.empty()) return;
    if (direct) {
      SDL_RenderFlush(r);
      RasterTriangles(raster, rasterClip, rasterVerts.data(), sdlIdx.data(), sdlIdx.size());
    } else {
      SDL_RenderGeometry(r, nullptr, sdlVerts.data(), static_cast<int>(sdlVerts.size()),
                         sdlIdx.data(), static_cast<int>(sdlIdx.size()));
    }
    sdlIdx.clear();
  };
  sdlIdx.clear();
  list.SortedInto(sortedItems);
  for (const DrawList::Item& item : sortedItems) {
    if (item.kind == DrawList::Kind::Triangles) {
      // Consecutive triangle items go out in one call.
      for (std::uint32_t k = 0; k < item.count; ++k)
        sdlIdx.push_back(static_cast<int>(is[item.first + k]));
      continue;
    }
    flushTriangles();
    const DrawList::Text& text = list.texts()[item.first];
    if (text.run.text.empty() || text.run.color.a <= 0) continue;
    const int size =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(text.run.pixelSize) * ky)));
    const TextCache::Entry* e = texts.Get(r, fonts, text.run.text, size, text.run.bold, direct);
    if (!e) continue;
    const SDL_Color c = ToSdl(text.run.color);
    const SDL_FPoint at = toTarget(text.topLeft);
    if (direct) {
      RasterMask(raster, rasterClip, static_cast<int>(std::round(at.x)),
                 static_cast<int>(std::round(at.y)), e->mask.data(), e->width, e->height, c.r, c.g,
                 c.b, c.a);
      continue;
    }
    SDL_SetTextureColorMod(e->texture.get(), c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(e->texture.get(), c.a);
    const SDL_FRect dst{std::round(at.x), std::round(at.y), static_cast<float>(e->width),
                        static_cast<float>(e->height)};
    SDL_RenderCopyF(r, e->texture.get(), nullptr, &dst);
  }
  flushTriangles();
  SDL_RenderFlush(r);
}

Image RenderSystem::Impl::Read() const {
  Image img;
  if (!renderer) return img;
  if (target) {
    img.width = target->w;
    img.height = target->h;
    img.rgba.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    SDL_LockSurface(target);
    for (int y = 0; y < img.height; ++y) {
      std::uint8_t* out =
          img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) * 4;
      std::memcpy(out,
                  static_cast<const Uint8*>(target->pixels) +
                      static_cast<std::ptrdiff_t>(y) * target->pitch,
                  static_cast<std::size_t>(img.width) * 4);
      if (targetBgra)
        for (int x = 0; x < img.width; ++x) std::swap(out[x * 4], out[x * 4 + 2]);
    }
    SDL_UnlockSurface(target);
    return img;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer.get(), &w, &h);
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(),
                           w * 4) != 0)
    return {};
  return img;
}

void RenderSystem::Impl::WriteScreenshot(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string error;
  if (!WritePng(Read(), file, error)) {
    Log::Error(file + ": cannot write the screenshot: " + error);
    engine.OutputFailed(file);
  }
}

RenderSystem::RenderSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  if (!engine.resources().root().empty())
    impl_->fonts.SetBundledFolder(engine.resources().root() / "Fonts");
  if (engine.headless()) {
    // Headless, the offscreen target stands in for the window: the view (and so
    // the screen size of input and cameras) is its letterboxed rectangle.
    impl_->view = LetterboxView(engine.config().width, engine.config().height);
    engine.input().SetScreenSize(impl_->view.width, impl_->view.height);
  }
}

RenderSystem::~RenderSystem() = default;

DrawList& RenderSystem::drawList() {
  return impl_->list;
}
Fonts& RenderSystem::fonts() {
  return impl_->fonts;
}
ViewRect RenderSystem::viewRect() const {
  return impl_->view;
}
bool RenderSystem::OpenTarget() {
  return impl_->EnsureTarget();
}
bool RenderSystem::ok() const {
  return impl_->renderer != nullptr;
}
std::size_t RenderSystem::textCacheSize() const {
  return impl_->texts.size();
}
Image RenderSystem::ReadPixels() const {
  return impl_->Read();
}

void RenderSystem::OnAnimate(Engine& engine, float deltaTime) {
  impl_->PlaceSmoothed();
  const double now = engine.time().time + static_cast<double>(deltaTime);
  engine.world().FindObjectsOfType(impl_->trails);
  // A trail records where its object is drawn, so that it meets it.
  for (TrailRenderer* t : impl_->trails)
    t->Record(t->transform().position() + impl_->OffsetOf(t->gameObject()), now);
}

void RenderSystem::OnFrameEnd(Engine&) {
  // Objects may go at the end of the frame; the next frame places them again.
  impl_->smoothed.clear();
}

DrawList RenderSystem::CaptureFrame() {
  impl_->AddWorld();
  DrawList frame = impl_->list;
  impl_->list.Clear();
  return frame;
}

void RenderSystem::OnRender(Engine& engine) {
  RenderFrame(engine);
}

void RenderSystem::RenderFrame(Engine& engine) {
  if (!impl_->EnsureTarget()) {
    impl_->list.Clear();
    return;
  }
  impl_->FollowWindowSize();
  if (!impl_->renderer) {
    impl_->list.Clear();
    return;
  }
  impl_->AddWorld();
  const Camera* camera = Camera::Main();
  impl_->Draw(camera ? camera->backgroundColor : Color::Black());
  for (const Screenshot* shot : engine.ScreenshotsDue())
    if (!shot->file.empty()) impl_->WriteScreenshot(shot->file);
  impl_->drawnSincePresent = impl_->window != nullptr;
  impl_->list.Clear();
}

void RenderSystem::OnPresent(Engine&) {
  if (!impl_->drawnSincePresent) return;
  impl_->drawnSincePresent = false;
  if (!impl_->windowFramebuffer) {
    SDL_RenderPresent(impl_->renderer.get());
    return;
  }
  SDL_Window* w = impl_->window->window.get();
  if (!impl_->offscreen) {
    // Drawn there already; unless the window has made a new framebuffer since
    // (this frame is lost, the next one draws into it).
    if (SDL_GetWindowSurface(w) == impl_->target)
      SDL_UpdateWindowSurface(w);
    else if (!impl_->MakeWindowTarget())
      impl_->renderer.reset();
  } else if (SDL_Surface* shown = SDL_GetWindowSurface(w)) {
    // A copy, not a blend: the frame is opaque.
    SDL_SetSurfaceBlendMode(impl_->offscreen.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(impl_->offscreen.get(), nullptr, shown, nullptr);
    SDL_UpdateWindowSurface(w);
  }
}

}  // namespace engine
