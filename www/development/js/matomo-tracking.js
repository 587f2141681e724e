/*
 * Loads the Matomo page tracker when the deployment's switch is on: queues one
 * page view with link tracking and adds the tracker script, which the browser
 * runs only when its bytes match the configured integrity value.
 */
(function () {
  'use strict';

  const config = window.VEL_TANOR_MATOMO || {};
  if (config.enabled !== true) return;

  let base = config.trackerUrl === undefined || config.trackerUrl === null ? '' : String(config.trackerUrl);
  const integrity = config.trackerScriptIntegrity;
  if (base.indexOf('https://') !== 0 || !config.siteId || typeof integrity !== 'string' || integrity === '') {
    return;
  }
  if (base.charAt(base.length - 1) !== '/') base += '/';

  const queue = window._paq = window._paq || [];
  queue.push(['setTrackerUrl', base + 'matomo.php']);
  queue.push(['setSiteId', String(config.siteId)]);
  queue.push(['trackPageView']);
  queue.push(['enableLinkTracking']);

  const script = document.createElement('script');
  script.async = true;
  script.crossOrigin = 'anonymous';
  script.integrity = integrity;
  script.src = base + 'matomo.js';
  (document.head || document.documentElement).appendChild(script);
})();
