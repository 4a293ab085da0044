<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <g fill="{{blu_c}}">
    <circle cx="0" cy="-17" r="12"/>
    <circle cx="0" cy="-17" r="12" transform="rotate(72)"/>
    <circle cx="0" cy="-17" r="12" transform="rotate(144)"/>
    <circle cx="0" cy="-17" r="12" transform="rotate(216)"/>
    <circle cx="0" cy="-17" r="12" transform="rotate(288)"/>
  </g>
  <circle cx="0" cy="0" r="9" fill="#ffffff" stroke-width="3"/>
  <circle cx="0" cy="0" r="4" fill="{{blu_d}}" stroke="none"/>
  <ellipse cx="-4" cy="-22" rx="4" ry="3" fill="#ffffff" fill-opacity="0.5" stroke="none"/>
</g>
