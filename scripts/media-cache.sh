# Sourced by scripts/build and scripts/test: the one media cache their build
# folders share, outside the source tree ($VELTANOR_MEDIA_CACHE, else
# $XDG_CACHE_HOME/veltanor/media, else ~/.cache/veltanor/media).
export VELTANOR_MEDIA_CACHE="${VELTANOR_MEDIA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veltanor/media}"
# Older builds generated the media into www/ and cached them in .cache/media:
# the media are now in each build folder, and the cache moves once.
rm -rf www/development/{audio,images,icons,fonts} www/fonts
if [ -d .cache/media ] && [ ! -e "$VELTANOR_MEDIA_CACHE" ]; then
  mkdir -p "$(dirname "$VELTANOR_MEDIA_CACHE")"
  mv .cache/media "$VELTANOR_MEDIA_CACHE"
  rmdir .cache 2>/dev/null || true
fi
