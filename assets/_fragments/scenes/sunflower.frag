<g stroke="#4a2c12" stroke-width="3.5" stroke-linejoin="round" stroke-linecap="round">
  <g fill="{{org_c}}">
    <ellipse cx="0" cy="-21" rx="7" ry="12"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(30)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(60)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(90)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(120)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(150)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(180)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(210)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(240)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(270)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(300)"/>
    <ellipse cx="0" cy="-21" rx="7" ry="12" transform="rotate(330)"/>
  </g>
  <circle cx="0" cy="0" r="13" fill="{{org_d}}" stroke-width="4"/>
  <circle cx="-4" cy="-4" r="4" fill="#ffffff" fill-opacity="0.4" stroke="none"/>
</g>
