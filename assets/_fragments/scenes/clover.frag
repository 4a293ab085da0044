<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round" stroke-linecap="round">
  <g fill="{{grn_c}}">
    <path d="M 0 -2 Q -22 -10 -16 -24 Q -8 -34 0 -24 Q 8 -34 16 -24 Q 22 -10 0 -2 Z"/>
    <path d="M 0 -2 Q -22 -10 -16 -24 Q -8 -34 0 -24 Q 8 -34 16 -24 Q 22 -10 0 -2 Z" transform="rotate(90)"/>
    <path d="M 0 -2 Q -22 -10 -16 -24 Q -8 -34 0 -24 Q 8 -34 16 -24 Q 22 -10 0 -2 Z" transform="rotate(180)"/>
    <path d="M 0 -2 Q -22 -10 -16 -24 Q -8 -34 0 -24 Q 8 -34 16 -24 Q 22 -10 0 -2 Z" transform="rotate(270)"/>
  </g>
  <circle cx="0" cy="0" r="7" fill="{{grn_d}}" stroke-width="3"/>
  <ellipse cx="-8" cy="-20" rx="4" ry="3" fill="#ffffff" fill-opacity="0.5" stroke="none"/>
</g>
