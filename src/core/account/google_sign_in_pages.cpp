/*
 * Builds the two loopback sign-in pages by joining one shared head with a page-specific body.
 * kHead opens the document and the head with the common style but leaves the head open. Each body
 * therefore starts with its own style block and closes the head itself, so neither half is a
 * complete document on its own. Each call builds a fresh byte array from the two literals.
 */
#include "core/account/google_sign_in_pages.h"

namespace velantis {
namespace {

// Shared look of both pages: dark gradient, two blurred orbs (one in the theme's gold) and a
// translucent card.
constexpr char kHead[] = R"HTML(<!DOCTYPE html>
<html lang="vi">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Velantis</title>
<style>
  * { box-sizing: border-box; margin: 0; padding: 0; }
  html, body { height: 100%; }
  body {
    font-family: "Inter", "Segoe UI", system-ui, sans-serif;
    color: #f5f1e8;
    background: linear-gradient(135deg, #0f0c08 0%, #1c1710 45%, #2a2114 100%);
    display: flex; align-items: center; justify-content: center;
    overflow: hidden;
  }
  .orb { position: fixed; border-radius: 50%; filter: blur(90px); opacity: 0.55; z-index: 0; }
  .orb.gold { width: 420px; height: 420px; background: #d4a853; top: -120px; left: -100px; }
  .orb.violet { width: 380px; height: 380px; background: #6b4bd8; bottom: -140px; right: -90px; }
  .card {
    position: relative; z-index: 2;
    width: min(420px, 90vw); padding: 44px 36px; text-align: center;
    background: rgba(255, 255, 255, 0.07);
    border: 1px solid rgba(255, 255, 255, 0.14);
    border-radius: 24px;
    backdrop-filter: blur(18px); -webkit-backdrop-filter: blur(18px);
    box-shadow: 0 24px 60px rgba(0, 0, 0, 0.45);
  }
  h1 { font-size: 26px; font-weight: 700; margin: 22px 0 12px; letter-spacing: 0.3px; }
  p { font-size: 15px; line-height: 1.6; color: rgba(245, 241, 232, 0.78); }
</style>
)HTML";

// Relay page: its script acts only when the fragment holds id_token or access_token. It then
// always replaces the history entry with the address minus the fragment, and posts only when both
// tokens are non-empty. The tokens go as hidden fields of a form appended to the body, to
// '/callback' on the same origin, so serve() reads them as form fields.
constexpr char kRelayBody[] = R"HTML(<style>
  .loader { position: relative; width: 96px; height: 96px; margin: 0 auto; }
  .ring {
    position: absolute; border-radius: 50%; border: 3px solid transparent;
    animation: spin 1.4s linear infinite;
  }
  .ring.r1 { inset: 0; border-top-color: #d4a853; }
  .ring.r2 { inset: 10px; border-right-color: #b8922e; animation-duration: 1.9s; animation-direction: reverse; }
  .ring.r3 { inset: 20px; border-bottom-color: #f0d9a0; animation-duration: 2.6s; }
  .bolt { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center; }
  .bolt svg { width: 30px; height: 30px; fill: #d4a853; }
  @keyframes spin { to { transform: rotate(360deg); } }
</style>
</head>
<body>
<div class="orb gold"></div>
<div class="orb violet"></div>
<div class="card">
  <div class="loader">
    <div class="ring r1"></div><div class="ring r2"></div><div class="ring r3"></div>
    <div class="bolt"><svg viewBox="0 0 24 24"><path d="M13 2 4 14h7l-1 8 9-12h-7z"/></svg></div>
  </div>
  <h1>Velantis</h1>
  <p>Google đang xác thực tài khoản của bạn...<br>Vui lòng chờ giây lát.</p>
</div>
<script>
(function () {
  var params = new URLSearchParams(window.location.hash.substring(1));
  var idToken = params.get('id_token');
  var accessToken = params.get('access_token');
  if (idToken === null && accessToken === null) return;
  // The tokens must not stay in the address, nor in the history entry of this page.
  history.replaceState(null, '', window.location.pathname + window.location.search);
  if (!idToken || !accessToken) return;
  var form = document.createElement('form');
  form.method = 'POST';
  form.action = '/callback';
  [['id_token', idToken], ['access_token', accessToken]].forEach(function (pair) {
    var input = document.createElement('input');
    input.type = 'hidden';
    input.name = pair[0];
    input.value = pair[1];
    form.appendChild(input);
  });
  document.body.appendChild(form);
  form.submit();
})();
</script>
</body>
</html>
)HTML";

// Success page: the tick's circle and path appear by animating their dash offset to 0, the path
// starting 0.6 s after the circle. 60 gold dots of radius 1.5 to 3.5 move up to 0.6 px per frame
// on each axis and reverse at the canvas edges. After 2000 ms the script reopens itself as '_self'
// and calls window.close(), calling it again if that throws.
constexpr char kSuccessBody[] = R"HTML(<style>
  canvas { position: fixed; inset: 0; z-index: 1; }
  .tick { width: 88px; height: 88px; margin: 0 auto; }
  .tick circle {
    fill: none; stroke: #34c759; stroke-width: 4;
    stroke-dasharray: 252; stroke-dashoffset: 252; animation: draw 0.7s ease-out forwards;
  }
  .tick path {
    fill: none; stroke: #34c759; stroke-width: 5; stroke-linecap: round; stroke-linejoin: round;
    stroke-dasharray: 60; stroke-dashoffset: 60; animation: draw 0.45s 0.6s ease-out forwards;
  }
  @keyframes draw { to { stroke-dashoffset: 0; } }
</style>
</head>
<body>
<div class="orb gold"></div>
<div class="orb violet"></div>
<canvas id="dots"></canvas>
<div class="card">
  <svg class="tick" viewBox="0 0 88 88"><circle cx="44" cy="44" r="40"/><path d="M26 45l12 12 24-26"/></svg>
  <h1>Đăng nhập thành công!</h1>
  <p>Google đã xác thực tài khoản của bạn.<br>Quay lại ứng dụng để tiếp tục sáng tạo.</p>
</div>
<script>
(function () {
  var canvas = document.getElementById('dots');
  var context = canvas.getContext('2d');
  var dots = [];
  function resize() { canvas.width = window.innerWidth; canvas.height = window.innerHeight; }
  resize();
  window.addEventListener('resize', resize);
  for (var i = 0; i < 60; i++) {
    dots.push({
      x: Math.random() * canvas.width, y: Math.random() * canvas.height,
      vx: (Math.random() - 0.5) * 1.2, vy: (Math.random() - 0.5) * 1.2,
      r: 1.5 + Math.random() * 2
    });
  }
  function frame() {
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = 'rgba(212, 168, 83, 0.8)';
    dots.forEach(function (dot) {
      dot.x += dot.vx; dot.y += dot.vy;
      if (dot.x < dot.r || dot.x > canvas.width - dot.r) dot.vx = -dot.vx;
      if (dot.y < dot.r || dot.y > canvas.height - dot.r) dot.vy = -dot.vy;
      context.beginPath();
      context.arc(dot.x, dot.y, dot.r, 0, Math.PI * 2);
      context.fill();
    });
    window.requestAnimationFrame(frame);
  }
  window.requestAnimationFrame(frame);
  setTimeout(function () {
    try {
      window.open('', '_self');
      window.close();
    } catch (error) {
      window.close();
    }
  }, 2000);
})();
</script>
</body>
</html>
)HTML";

} // namespace

QByteArray GoogleSignInPages::relayPage()
{
    // The head must come first because it opens the html and head elements that the body closes.
    return QByteArray(kHead) + QByteArray(kRelayBody);
}

QByteArray GoogleSignInPages::successPage()
{
    // QByteArray(const char*) stops at the literal's terminating zero, so that zero never enters
    // the page.
    return QByteArray(kHead) + QByteArray(kSuccessBody);
}

} // namespace velantis
