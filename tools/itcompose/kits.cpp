// The three drum kits.  Every drum is built from a few plain parts - seeded
// noise, filters, sine sweeps, metallic partials - but each kit puts them
// together its own way, so that no drum sounds alike in two pieces: the
// brushes of the title swish where the disco kit snaps and the rock kit
// booms; the title's cymbal is a ride's long wash with a bell in it, the
// chase's a short splash, the dash's a trashy china.
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "synth.h"
#include "wave.h"

namespace synth {
namespace {

constexpr int RATE = 44100;

class Noise {  // xorshift: the same noise on every run
 public:
  explicit Noise(uint32_t seed) : s_(seed) {}
  double next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t s_;
};

class LowPass {  // one pole
 public:
  explicit LowPass(double hz) : a_(1.0 - std::exp(-2.0 * PI * hz / RATE)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_, y_ = 0.0;
};

class HighPass {  // two poles: steep enough to leave only the sizzle of a cymbal
 public:
  explicit HighPass(double hz) : a_(hz), b_(hz) {}
  double operator()(double x) {
    double y = x - a_(x);
    return y - b_(y);
  }

 private:
  LowPass a_, b_;
};

// A resonant band-pass (two poles, two zeros) with its peak at 0 dB: the
// ring of a drum head, the body of a bell, the colour of a shaker.
class BandPass {
 public:
  BandPass(double hz, double q) {
    double w = 2.0 * PI * hz / RATE, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double operator()(double x) {
    double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, a1_, a2_, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sine whose frequency glides exponentially from f0 towards f1.
struct Sweep {
  double f0, f1, tau, phase = 0.0;
  double operator()(double t) {
    double f = f1 + (f0 - f1) * std::exp(-t / tau);
    phase += 2.0 * PI * f / RATE;
    return std::sin(phase);
  }
};

// Square waves at unrelated frequencies, summed: the clangorous ring under
// hats, cymbals and bells.  Each kit has its own set.
double metal(double t, std::initializer_list<double> freqs) {
  double x = 0.0;
  for (double f : freqs) x += std::sin(2.0 * PI * f * t) > 0 ? 1.0 : -1.0;
  return x / static_cast<double>(freqs.size());
}

// Sine partials, each fading at its own rate.
struct Partial {
  double freq, gain, tau;
};
double partials(double t, std::initializer_list<Partial> ps) {
  double x = 0.0;
  for (const Partial &p : ps) x += p.gain * std::sin(2.0 * PI * p.freq * t) * std::exp(-t / p.tau);
  return x;
}

double decay(double t, double tau) { return std::exp(-t / tau); }
double rise(double t, double time) { return std::min(1.0, t / time); }
double saturate(double x, double drive) { return std::tanh(drive * x) / std::tanh(drive); }

Wave render(double seconds, const std::function<double(double)> &f) {
  Wave w(static_cast<size_t>(seconds * RATE));
  for (size_t i = 0; i < w.size(); i++) w[i] = f(static_cast<double>(i) / RATE);
  // A short fade at the end so a cut-off tail cannot click.
  size_t fade = std::min<size_t>(w.size(), RATE / 100);
  for (size_t i = 0; i < fade; i++) w[w.size() - 1 - i] *= static_cast<double>(i) / fade;
  return w;
}

// A drum's sound and how loud its highest peak stands in the sample: a drum
// pushed into saturation is louder for its peak and is kept lower.
struct Drum {
  Drum(Wave w, double p = 0.9) : wave(std::move(w)), peak(p) {}  // a wave alone: the usual peak
  Wave wave;
  double peak;
};

[[noreturn]] void missing(const char *kit, Voice v) {
  throw std::logic_error(std::string("the ") + kit + " kit has no drum " + std::to_string(static_cast<int>(v)));
}

// --- Brushes: the title's kit ------------------------------------------------

Drum brushes(Voice v, Noise &n) {
  switch (v) {
    case Voice::Kick: {
      // A felt beater on a big, loosely tuned drum: round and long, and the
      // felt's short click, which is what small speakers play.
      Sweep body{95, 50, 0.05};
      LowPass thud(500);
      HighPass felt(1200);
      return {render(0.9, [&](double t) {
        double x = n.next();
        return body(t) * rise(t, 0.004) * decay(t, 0.30) + 0.25 * thud(x) * decay(t, 0.012) +
               1.4 * felt(x) * decay(t, 0.005);
      })};
    }
    case Voice::Snare: {
      // Brushes: a slap on the head, then the wires swish on under the sweep.
      BandPass slap(2800, 0.8);
      HighPass swish_hp(700);
      LowPass swish_lp(3000);
      Sweep head{185, 170, 0.05};
      return render(0.7, [&](double t) {
        double x = n.next();
        return 1.4 * slap(x) * rise(t, 0.004) * decay(t, 0.035) +
               0.55 * swish_hp(swish_lp(x)) * rise(t, 0.05) * decay(t, 0.18) + 0.2 * head(t) * decay(t, 0.04);
      });
    }
    case Voice::Rim:
      // A side stick: the stick's shoulder on the rim, woody.
      return render(0.1, [&](double t) {
        return partials(t, {{1180, 1.0, 0.012}, {1940, 0.6, 0.007}, {3300, 0.3, 0.004}}) +
               0.3 * n.next() * decay(t, 0.002);
      });
    case Voice::HatClosed:
    case Voice::HatOpen: {
      // Hats closed with the foot, a dark, soft "chick"; opened, a short
      // breath that swells in before it dies.
      bool open = v == Voice::HatOpen;
      HighPass hp(5200);
      LowPass dark(9000);
      return {render(open ? 0.5 : 0.14, [&](double t) {
        double ring = metal(t, {317, 458, 593, 871, 1013, 1360});
        return hp(dark(0.75 * n.next() + 0.3 * ring)) * (open ? rise(t, 0.03) * decay(t, 0.08)
                                                              : rise(t, 0.012) * decay(t, 0.015));
      })};
    }
    case Voice::Tom: {
      // A warm floor tom, long and low.
      Sweep body{130, 88, 0.08};
      LowPass skin(1500);
      return {render(1.0, [&](double t) {
        return body(t) * rise(t, 0.003) * decay(t, 0.45) + 0.25 * skin(n.next()) * decay(t, 0.015);
      })};
    }
    case Voice::Crash: {
      // A ride cymbal: its bell rings over a long, soft wash.
      BandPass wash(6500, 0.7);
      return render(2.4, [&](double t) {
        double bell = partials(t, {{737, 0.5, 0.6}, {1133, 0.4, 0.45}, {1638, 0.3, 0.35}, {2311, 0.25, 0.25}});
        return 0.35 * bell * rise(t, 0.001) + 1.6 * wash(n.next()) * rise(t, 0.008) * decay(t, 1.2);
      });
    }
    case Voice::Shaker: {
      // An egg shaker, shaken forward and back: a soft grain, then a sharper one.
      BandPass grit(5200, 1.3);
      return render(0.14, [&](double t) {
        double forward = rise(t, 0.012) * decay(t, 0.02);
        double back = t < 0.055 ? 0.0 : 0.7 * rise(t - 0.055, 0.003) * decay(t - 0.055, 0.012);
        return grit(n.next()) * (forward + back);
      });
    }
    case Voice::Block:
      // A hollow woodblock.
      return render(0.12, [&](double t) {
        return partials(t, {{905, 1.0, 0.03}, {1590, 0.45, 0.015}, {2710, 0.2, 0.006}}) * rise(t, 0.0005);
      });
    default:
      missing("brushes", v);
  }
}

// --- Disco: the chase's kit ----------------------------------------------------

Drum disco(Voice v, Noise &n) {
  switch (v) {
    case Voice::Kick: {
      // A booming electronic kick: a fast drop onto a held low note that
      // then dies, with a bright click on top for small speakers.
      Sweep body{170, 55, 0.02};
      Sweep chirp{4000, 600, 0.004};
      HighPass bright(1500);
      return render(0.7, [&](double t) {
        double click = bright(n.next()) * decay(t, 0.004) + 0.8 * chirp(t) * decay(t, 0.005);
        double hold = t < 0.08 ? 1.0 : decay(t - 0.08, 0.12);
        return body(t) * hold * rise(t, 0.0004) + 0.9 * click;
      });
    }
    case Voice::Snare: {
      // Tight and snapping: a short crack of bright noise over a high head.
      Sweep head{240, 200, 0.02};
      HighPass wires(2200);
      LowPass top(12000);
      return render(0.2, [&](double t) {
        return 0.6 * head(t) * decay(t, 0.025) + 1.6 * top(wires(n.next())) * decay(t, 0.045);
      });
    }
    case Voice::Clap: {
      // Three hands a hair apart, then the room.
      HighPass hp(1300);
      LowPass lp(5000);
      return render(0.26, [&](double t) {
        double e = decay(t, 0.07) * 0.6;
        for (double at : {0.0, 0.011, 0.022})
          if (t >= at) e += decay(t - at, 0.004);
        return lp(hp(n.next())) * e;
      });
    }
    case Voice::HatClosed:
    case Voice::HatOpen: {
      // Bright and tight; opened, a sizzle that is choked by the next hit.
      bool open = v == Voice::HatOpen;
      HighPass hp(8200);
      return render(open ? 0.45 : 0.08, [&](double t) {
        double ring = metal(t, {349, 517, 628, 889, 918, 1360});
        return hp(0.5 * n.next() + 0.5 * ring) * decay(t, open ? 0.12 : 0.012);
      });
    }
    case Voice::Tom: {
      // A syndrum: a pure tone that sweeps down, held, then gone.
      Sweep body{260, 130, 0.12};
      return {render(0.4, [&](double t) {
        return body(t) * rise(t, 0.001) * (t < 0.1 ? 1.0 : decay(t - 0.1, 0.04));
      })};
    }
    case Voice::Crash: {
      // A splash: bright, quick to speak and quick to go.
      HighPass hp(4500);
      return render(1.0, [&](double t) {
        return hp(0.6 * n.next() + 0.4 * metal(t, {436, 647, 785, 1111, 1148, 1700})) * decay(t, 0.16);
      });
    }
    case Voice::Shaker: {
      // A single bright "tss".
      HighPass hp(7000);
      LowPass lp(15000);
      return render(0.09, [&](double t) { return lp(hp(n.next())) * rise(t, 0.002) * decay(t, 0.022); });
    }
    case Voice::Block: {
      // The classic electronic cowbell: two square tones a little more than a fifth apart.
      BandPass body(700, 1.5);
      return render(0.3, [&](double t) {
        double x = metal(t, {545, 815});
        return body(x) * (0.6 * decay(t, 0.01) + 0.4 * decay(t, 0.06));
      });
    }
    default:
      missing("disco", v);
  }
}

// --- Rock: the dash's kit ----------------------------------------------------------

Drum rock(Voice v, Noise &n) {
  switch (v) {
    case Voice::Kick: {
      // A hard beater on a tight drum, pushed until it flattens: short enough
      // for a gallop.
      Sweep body{210, 48, 0.02};
      Sweep chirp{5000, 900, 0.003};
      HighPass bright(2000);
      return {render(0.3, [&](double t) {
        double click = bright(n.next()) * decay(t, 0.004) + 0.7 * chirp(t) * decay(t, 0.004);
        return saturate(1.3 * body(t) * decay(t, 0.05) * rise(t, 0.0004), 2.5) + 1.2 * click;
      }), 0.7};
    }
    case Voice::Snare: {
      // A big snare: a fat head, long wires, and the room ringing after.
      Sweep head{190, 160, 0.03};
      HighPass wires(1500);
      LowPass top(7000), room(3500);
      return {render(1.0, [&](double t) {
        double x = n.next();
        return saturate(0.8 * head(t) * decay(t, 0.05) + 1.4 * top(wires(x)) * decay(t, 0.17) +
                            0.35 * room(x) * rise(t, 0.02) * decay(t, 0.4),
                        1.5);
      }), 0.75};
    }
    case Voice::HatClosed:
    case Voice::HatOpen: {
      // Trashy and clanging, loosely closed so that it sloshes; opened, a
      // long wash.
      bool open = v == Voice::HatOpen;
      HighPass hp(6800);
      return {render(open ? 1.1 : 0.2, [&](double t) {
        double ring = metal(t, {293, 431, 569, 742, 981, 1237});
        return hp(0.4 * n.next() + 0.7 * ring) * decay(t, open ? 0.45 : 0.035);
      }), open ? 0.7 : 0.45};
    }
    case Voice::Tom: {
      // A rock tom: its head rings out under the stick's thwack.
      Sweep body{170, 115, 0.05};
      LowPass stick(3000);
      return {render(0.5, [&](double t) {
        return saturate(body(t) * decay(t, 0.15) + 0.4 * stick(n.next()) * decay(t, 0.03), 1.5);
      }), 0.8};
    }
    case Voice::Crash: {
      // A china: a trashy burst that drops fast, then a long dark roar.
      BandPass trash(3800, 0.6);
      return {render(1.6, [&](double t) {
        double ring = metal(t, {271, 397, 523, 662, 845, 1019});
        return (1.5 * trash(n.next()) + 0.5 * ring) * rise(t, 0.001) * (0.6 * decay(t, 0.05) + 0.4 * decay(t, 0.6));
      }), 0.75};
    }
    case Voice::Shaker: {
      // A tambourine shaken: the rattle builds, and its jingles ring on.
      HighPass hp(6000);
      return {render(0.2, [&](double t) {
        double jingles = partials(t, {{5630, 0.5, 0.06}, {7310, 0.4, 0.05}, {8870, 0.3, 0.04}});
        return hp(n.next()) * rise(t, 0.015) * decay(t, 0.045) + 0.4 * jingles * rise(t, 0.01);
      }), 0.6};
    }
    case Voice::Block: {
      // A big clanking cowbell, struck hard.
      BandPass body(900, 2.0);
      return render(0.6, [&](double t) {
        double x = metal(t, {710, 1065});
        return 1.5 * body(x) * (0.5 * decay(t, 0.02) + 0.5 * decay(t, 0.2)) + 0.2 * n.next() * decay(t, 0.002);
      });
    }
    default:
      missing("rock", v);
  }
}

const char *kit_name(Kit k) {
  switch (k) {
    case Kit::Brushes: return "brushes";
    case Kit::Disco: return "disco";
    case Kit::Rock: return "rock";
  }
  throw std::logic_error("no such kit");
}

const char *drum_name(Voice v, Kit k) {
  switch (v) {
    case Voice::Kick: return "kick";
    case Voice::Snare: return "snare";
    case Voice::Clap: return "clap";
    case Voice::Rim: return "rim";
    case Voice::HatClosed: return "closed hat";
    case Voice::HatOpen: return "open hat";
    case Voice::Tom: return "tom";
    case Voice::Crash: return "crash";
    case Voice::Shaker: return "shaker";
    case Voice::Block: return k == Kit::Brushes ? "woodblock" : "cowbell";
    default: throw std::logic_error("not a drum");
  }
}

}  // namespace

it::Sample drum_sample(Voice v, Kit kit) {
  Noise n(0x9e3779b9u * (static_cast<uint32_t>(kit) + 1) + static_cast<uint32_t>(v));
  Drum d = kit == Kit::Brushes ? brushes(v, n) : kit == Kit::Disco ? disco(v, n) : rock(v, n);
  it::Sample s;
  s.name = std::string(kit_name(kit)) + " " + drum_name(v, kit);
  s.data = to_pcm(d.wave, d.peak);
  s.c5speed = RATE;
  return s;
}

}  // namespace synth
