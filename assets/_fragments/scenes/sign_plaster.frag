<g stroke="#4a2c12" stroke-width="5" stroke-linejoin="round" stroke-linecap="round">
  <circle cx="0" cy="0" r="30" fill="#ffffff"/>
  <g transform="rotate(-35)">
    <rect x="-26" y="-10" width="52" height="20" rx="10" fill="#ffc08a"/>
    <rect x="-9" y="-10" width="18" height="20" fill="#ffe3c8" stroke-width="3"/>
    <circle cx="-3" cy="-3" r="1.6" fill="#c58a4a" stroke="none"/><circle cx="3" cy="3" r="1.6" fill="#c58a4a" stroke="none"/>
    <circle cx="3" cy="-3" r="1.6" fill="#c58a4a" stroke="none"/><circle cx="-3" cy="3" r="1.6" fill="#c58a4a" stroke="none"/>
  </g>
</g>
